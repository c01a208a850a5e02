#pragma once
// The developers' dialog over the 28 engine option bytes. It edits a copy
// that the caller owns; the caller stores the copy back only after OK.
#include "engine/OrvathConfig.h"

#include <QDialog>

#include <memory>

namespace Ui {
class dlgConfigSys;
}

namespace tess {

class dlgConfigSys : public QDialog {
    Q_OBJECT
public:
    // `flags` stays the caller's and must outlive the dialog.
    dlgConfigSys(tOrvathOptions::Bytes* flags, QWidget* parent = nullptr);
    ~dlgConfigSys() override;

    // Runs the dialog modally on a copy of `live` and stores the copy back
    // only when it ends with OK; true then.
    static bool editOptions(tOrvathOptions& live, QWidget* parent = nullptr);

public slots:
    // Stores every control into the byte it was loaded from, then accepts.
    void accept() override;
    void valueChangedSpinMaxLenFill(int value);
    void valueChangedSpinLimitLenFill(int value);
    void clickedChkSnapBarLineStart(bool checked);
    void clickedChkSnapBarLineEnd(bool checked);

private:
    void load();

    std::unique_ptr<Ui::dlgConfigSys> ui;
    tOrvathOptions::Bytes* m_flags;
    // Set while the dialog fills its own controls: change handlers return at once.
    bool m_updating = true;
};

} // namespace tess
