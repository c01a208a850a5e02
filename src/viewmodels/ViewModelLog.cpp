/*
 * Defines the view-models' logging category, which lets warnings and above through by default.
 */
#include "viewmodels/ViewModelLog.h"

Q_LOGGING_CATEGORY(lcViewModels, "tess.viewmodels", QtWarningMsg)
