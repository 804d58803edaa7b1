#include "app/handling_editor.h"
