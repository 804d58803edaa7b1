#include "file_backup.h"
