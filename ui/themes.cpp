#include "ui/themes.h"
