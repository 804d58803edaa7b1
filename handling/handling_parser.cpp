#include "handling_parser.h"
