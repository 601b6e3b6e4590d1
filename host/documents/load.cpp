#include "documents/load.hpp"
