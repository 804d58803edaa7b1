#include "tools/interactive_calculator.h"
