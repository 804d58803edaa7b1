#include "handling_text.h"
