#include "tools/about_dialog.h"
