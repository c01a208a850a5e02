#pragma once
// The chooser of the sections a two-Main style keeps: one intro, two Mains
// (their own Fill Ins follow) and one ending, picked from the sections the
// caller's variation summary lists. The caller runs it modally on its stack
// (exec) and reads the record's choices after an OK. GUI thread.
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tess {

class CVariConvert;

class SelectSectionDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList introList READ introList WRITE setIntroList NOTIFY introListChanged)
    Q_PROPERTY(QStringList mainAList READ mainAList WRITE setMainAList NOTIFY mainAListChanged)
    Q_PROPERTY(QStringList mainBList READ mainBList WRITE setMainBList NOTIFY mainBListChanged)
    Q_PROPERTY(QStringList endingList READ endingList WRITE setEndingList NOTIFY endingListChanged)
    Q_PROPERTY(int secNoIntro READ secNoIntro WRITE setSecNoIntro NOTIFY secNoIntroChanged)
    Q_PROPERTY(int secNoMainA READ secNoMainA WRITE setSecNoMainA NOTIFY secNoMainAChanged)
    Q_PROPERTY(int secNoMainB READ secNoMainB WRITE setSecNoMainB NOTIFY secNoMainBChanged)
    Q_PROPERTY(int secNoEnding READ secNoEnding WRITE setSecNoEnding NOTIFY secNoEndingChanged)
    Q_PROPERTY(QString fillA READ fillA WRITE setFillA NOTIFY fillAChanged)
    Q_PROPERTY(QString fillB READ fillB WRITE setFillB NOTIFY fillBChanged)
    Q_PROPERTY(bool dialogVisible READ dialogVisible WRITE setDialogVisible NOTIFY dialogVisibleChanged)

public:
    // How the popup was left.
    enum Result { kOK = 0, kCancel = 1, kSaveToComputer = 2, kSaveToInstrument = 3 };
    // The entry that stands for "none" at the end of every list.
    static inline const QString kNone = QStringLiteral("-");

    // The record is not owned and must outlive the chooser.
    explicit SelectSectionDialog(CVariConvert* record, QObject* parent = nullptr);

    // Appends the present kinds' names to the lists and preselects the
    // record's choices (the trailing "-" where a choice is -1).
    void updateLists();
    // Shows the popup and blocks in the local event loop until it closes;
    // the result (Cancel unless a tap set another).
    int exec();
    int result() const { return m_result; }
    // The display name of a Main's own Fill In when the record lists it, "-".
    QString fillNameOfMain(const QString& mainName) const;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void onTapOK();
    Q_INVOKABLE void onTapCancel();
    Q_INVOKABLE void onTapSaveToComputer();
    Q_INVOKABLE void onTapSaveToInstrument();
    // 4: Fill A from the Main A entry; 5: Fill B from the Main B entry.
    Q_INVOKABLE void setFill(int which);

    QStringList introList() const { return m_introList; }
    QStringList mainAList() const { return m_mainAList; }
    QStringList mainBList() const { return m_mainBList; }
    QStringList endingList() const { return m_endingList; }
    int secNoIntro() const { return m_secNoIntro; }
    int secNoMainA() const { return m_secNoMainA; }
    int secNoMainB() const { return m_secNoMainB; }
    int secNoEnding() const { return m_secNoEnding; }
    QString fillA() const { return m_fillA; }
    QString fillB() const { return m_fillB; }
    bool dialogVisible() const { return m_dialogVisible; }

    void setIntroList(const QStringList& v);
    void setMainAList(const QStringList& v);
    void setMainBList(const QStringList& v);
    void setEndingList(const QStringList& v);
    void setSecNoIntro(int v);
    void setSecNoMainA(int v);
    void setSecNoMainB(int v);
    void setSecNoEnding(int v);
    void setFillA(const QString& v);
    void setFillB(const QString& v);
    void setDialogVisible(bool v);

signals:
    void secNoIntroChanged();
    void secNoMainAChanged();
    void secNoMainBChanged();
    void secNoEndingChanged();
    void fillAChanged();
    void fillBChanged();
    void introListChanged();
    void mainAListChanged();
    void mainBListChanged();
    void endingListChanged();
    void dialogVisibleChanged();

private:
    void closeWith(int result);

    CVariConvert* m_record; // not owned
    QStringList m_introList;
    QStringList m_mainAList;
    QStringList m_mainBList;
    QStringList m_endingList;
    int m_secNoIntro = 0;
    int m_secNoMainA = 0;
    int m_secNoMainB = 0;
    int m_secNoEnding = 0;
    bool m_dialogVisible = false;
    QString m_fillA;
    QString m_fillB;
    QEventLoop m_loop;
    // Cancel until a tap says otherwise: a loop ended any other way (the
    // window closing) must not count as OK.
    int m_result = kCancel;
};

} // namespace tess
