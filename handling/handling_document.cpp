#include "handling_document.h"
