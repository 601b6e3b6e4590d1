#include "documents/paths.hpp"
