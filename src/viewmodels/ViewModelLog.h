#pragma once
// The view-models' debug lines carry no meaning for the user: one category,
// off unless QT_LOGGING_RULES turns "tess.viewmodels.debug" on.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcViewModels)
