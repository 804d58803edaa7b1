#include "app/resource_paths.h"
