#include "tools/technical_guide.h"
