#include "tools/bar_comparator.h"
