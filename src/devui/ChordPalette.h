#pragma once
// The developers' Widgets chord palette: a one-octave keyboard for the root
// and 35 picture buttons for the palette chord types. It only reports what
// is picked and shows the root and type it is given; it never touches the
// live chord. A tool window, fixed at 407 x 224. GUI thread.
#include <QWidget>

#include <vector>

class QButtonGroup;
class QLabel;
class QSignalMapper;

namespace DududaDezor {
class COnOffButton;
}

namespace tess {

class CKeyboardWidget;

// The form's widgets, by their object names.
struct Ui_ChordPalette {
    QLabel* background = nullptr;
    CKeyboardWidget* mKeyBoardWidget = nullptr;
    std::vector<DududaDezor::COnOffButton*> typeButtons; // "m_TypeButton_00".."m_TypeButton_34"
    QButtonGroup* buttonGroup = nullptr;
    void setupUi(QWidget* form);
};

class ChordPalette : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTypeCount = 35;

    explicit ChordPalette(QWidget* parent = nullptr);
    ~ChordPalette() override;

    int root() const { return m_root; }
    int type() const { return m_type; }
    CKeyboardWidget* keyboard() const { return m_ui.mKeyBoardWidget; }
    DududaDezor::COnOffButton* typeButton(int type) const;

signals:
    void signalsChordRootSelected(int inChordRoot);
    void signalsChordTypeSelected(int inChordType);
    void signalsClose();

public slots:
    void slotChordRoot(int root);
    void slotChordType(int type);
    void slotChordRootSelected(int inChordRoot);
    void tagButtonClicked(int inTag);
    // Does nothing: the owners show and hide the palette.
    bool close();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Ui_ChordPalette m_ui;
    QSignalMapper* m_mapper;
    int m_root = 0;
    int m_type = 0;
};

} // namespace tess
