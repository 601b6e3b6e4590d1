#include "documents/kinds.hpp"
