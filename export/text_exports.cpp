#include "text_exports.h"
