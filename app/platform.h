#pragma once

#include <QString>

// The few calls that differ between systems. Windows-only calls are no-ops elsewhere.
namespace platform {

// Sets the process's explicit application user model identity (Windows taskbar
// grouping). Returns false where it is not available; start-up ignores the result.
bool set_app_user_model_id(const wchar_t *id);

// The absolute path of the running program, or empty when unknown. Works before the
// application object exists.
QString executable_path(const char *argv0);

} // namespace platform
