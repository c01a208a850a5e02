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
    // Each type button's press reports its own type.
    void slotChordTypeSelected_00();
    void slotChordTypeSelected_01();
    void slotChordTypeSelected_02();
    void slotChordTypeSelected_03();
    void slotChordTypeSelected_04();
    void slotChordTypeSelected_05();
    void slotChordTypeSelected_06();
    void slotChordTypeSelected_07();
    void slotChordTypeSelected_08();
    void slotChordTypeSelected_09();
    void slotChordTypeSelected_10();
    void slotChordTypeSelected_11();
    void slotChordTypeSelected_12();
    void slotChordTypeSelected_13();
    void slotChordTypeSelected_14();
    void slotChordTypeSelected_15();
    void slotChordTypeSelected_16();
    void slotChordTypeSelected_17();
    void slotChordTypeSelected_18();
    void slotChordTypeSelected_19();
    void slotChordTypeSelected_20();
    void slotChordTypeSelected_21();
    void slotChordTypeSelected_22();
    void slotChordTypeSelected_23();
    void slotChordTypeSelected_24();
    void slotChordTypeSelected_25();
    void slotChordTypeSelected_26();
    void slotChordTypeSelected_27();
    void slotChordTypeSelected_28();
    void slotChordTypeSelected_29();
    void slotChordTypeSelected_30();
    void slotChordTypeSelected_31();
    void slotChordTypeSelected_32();
    void slotChordTypeSelected_33();
    void slotChordTypeSelected_34();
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
