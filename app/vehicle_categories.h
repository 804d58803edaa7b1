#pragma once

// The category table is plain data, shared with the command-line tool.
#include "handling/vehicle_categories.h"
