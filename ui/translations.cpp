#include "ui/translations.h"
