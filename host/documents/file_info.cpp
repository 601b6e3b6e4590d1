#include "documents/file_info.hpp"
