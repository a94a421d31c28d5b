#include "tarvik/core/exception_code.h"
