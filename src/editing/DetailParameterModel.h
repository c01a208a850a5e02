/*
 * Publishes the window's state to QML as pairs of a list and an index into it, plus the flarenote
 * state. Writing a property from QML changes only the member and signals; the editor learns of a
 * pick through the invokable update methods, some of which also read back values the pick may have
 * altered. update comes first, since it creates the editor the others need. Lists that do not
 * depend on the record are filled once in the constructor, and the rest are replaced as the
 * selection or a pick changes them.
 */
#pragma once
// The detail-parameter window's model ("detailParameterModel"): the lists and
// indexes its combo boxes show for one channel of one section, each pick
// handed to the editor (DetailParameter, owned, replaced at every update) and
// read back, with a usage event per user action. GUI thread.
#include <QObject>
#include <QStringList>

#include <memory>

namespace tess {

// Held by pointer only, so a declaration is enough here.
class VelbrookCore;

namespace DetailEdit {

class DetailParameter;

// The properties use MEMBER, so Qt emits the NOTIFY signal on a write through the property system
// but not when C++ assigns the member. Code in the class therefore goes through setInt or setList
// once construction is over.
class DetailParameterModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList sectionNames MEMBER m_sectionNames NOTIFY sectionNamesChanged)
    Q_PROPERTY(QStringList keySignatures MEMBER m_keySignatures NOTIFY keySignaturesChanged)
    Q_PROPERTY(QStringList attributes MEMBER m_attributes NOTIFY attributesChanged)
    Q_PROPERTY(QStringList styleParts MEMBER m_styleParts NOTIFY stylePartsChanged)
    Q_PROPERTY(QStringList splits MEMBER m_splits NOTIFY splitsChanged)
    Q_PROPERTY(QStringList loZone_stylePlayingParameters MEMBER m_loZone_stylePlayingParameters NOTIFY loZone_stylePlayingParametersChanged)
    Q_PROPERTY(QStringList loZone_convertToStyleParameters MEMBER m_loZone_convertToStyleParameters NOTIFY loZone_convertToStyleParametersChanged)
    Q_PROPERTY(QStringList loZone_hiKeys MEMBER m_loZone_hiKeys NOTIFY loZone_hiKeysChanged)
    Q_PROPERTY(QStringList loZone_loLims MEMBER m_loZone_loLims NOTIFY loZone_loLimsChanged)
    Q_PROPERTY(QStringList loZone_hiLims MEMBER m_loZone_hiLims NOTIFY loZone_hiLimsChanged)
    Q_PROPERTY(QStringList mainZone_stylePlayingParameters MEMBER m_mainZone_stylePlayingParameters NOTIFY mainZone_stylePlayingParametersChanged)
    Q_PROPERTY(QStringList mainZone_convertToStyleParameters MEMBER m_mainZone_convertToStyleParameters NOTIFY mainZone_convertToStyleParametersChanged)
    Q_PROPERTY(QStringList mainZone_hiKeys MEMBER m_mainZone_hiKeys NOTIFY mainZone_hiKeysChanged)
    Q_PROPERTY(QStringList mainZone_loLims MEMBER m_mainZone_loLims NOTIFY mainZone_loLimsChanged)
    Q_PROPERTY(QStringList mainZone_hiLims MEMBER m_mainZone_hiLims NOTIFY mainZone_hiLimsChanged)
    Q_PROPERTY(int hiZone_flarenote MEMBER m_hiZone_flarenote NOTIFY hiZone_flarenoteChanged)
    Q_PROPERTY(int sectionNamesIndex MEMBER m_sectionNamesIndex NOTIFY sectionNamesIndexChanged)
    Q_PROPERTY(int keySignaturesIndex MEMBER m_keySignaturesIndex NOTIFY keySignaturesIndexChanged)
    Q_PROPERTY(int trackIndex MEMBER m_trackIndex NOTIFY trackIndexChanged)
    Q_PROPERTY(int attributesIndex MEMBER m_attributesIndex NOTIFY attributesIndexChanged)
    Q_PROPERTY(int stylePartsIndex MEMBER m_stylePartsIndex NOTIFY stylePartsIndexChanged)
    Q_PROPERTY(int splitsIndex MEMBER m_splitsIndex NOTIFY splitsIndexChanged)
    Q_PROPERTY(int loZone_stylePlayingParametersIndex MEMBER m_loZone_stylePlayingParametersIndex NOTIFY loZone_stylePlayingParametersIndexChanged)
    Q_PROPERTY(int loZone_convertToStyleParametersIndex MEMBER m_loZone_convertToStyleParametersIndex NOTIFY loZone_convertToStyleParametersIndexChanged)
    Q_PROPERTY(int loZone_hiKeysIndex MEMBER m_loZone_hiKeysIndex NOTIFY loZone_hiKeysIndexChanged)
    Q_PROPERTY(int loZone_loLimsIndex MEMBER m_loZone_loLimsIndex NOTIFY loZone_loLimsIndexChanged)
    Q_PROPERTY(int loZone_hiLimsIndex MEMBER m_loZone_hiLimsIndex NOTIFY loZone_hiLimsIndexChanged)
    Q_PROPERTY(int mainZone_stylePlayingParametersIndex MEMBER m_mainZone_stylePlayingParametersIndex NOTIFY mainZone_stylePlayingParametersIndexChanged)
    Q_PROPERTY(int mainZone_convertToStyleParametersIndex MEMBER m_mainZone_convertToStyleParametersIndex NOTIFY mainZone_convertToStyleParametersIndexChanged)
    Q_PROPERTY(int mainZone_hiKeysIndex MEMBER m_mainZone_hiKeysIndex NOTIFY mainZone_hiKeysIndexChanged)
    Q_PROPERTY(int mainZone_loLimsIndex MEMBER m_mainZone_loLimsIndex NOTIFY mainZone_loLimsIndexChanged)
    Q_PROPERTY(int mainZone_hiLimsIndex MEMBER m_mainZone_hiLimsIndex NOTIFY mainZone_hiLimsIndexChanged)

public:
    // core must outlive the model, because update hands it and the address of its options to each
    // new editor.
    explicit DetailParameterModel(VelbrookCore* core);
    ~DetailParameterModel() override;

    // The note text "%d (%s%d)": 60 is "60 (C3)".
    static QString noteText(int note);

    // Leaves the lists, the editor and its uncommitted picks in place.
    Q_INVOKABLE void reset();
    // Column 0..14 and channel 0..15; others are ignored.
    Q_INVOKABLE void update(int sec, int trk);
    // The index is a column, not a section kind; kindOfColumn translates it, and a column with a
    // negative kind is ignored.
    Q_INVOKABLE void sectionNamesUpdate(int index);
    // Also refreshes the high keys of both zones.
    Q_INVOKABLE void keySignaturesUpdate(int index);
    // The index is the channel itself, 0 to 15; the section stays the one shown.
    Q_INVOKABLE void channelUpdate(int index);
    Q_INVOKABLE void stylePartsUpdate(int index);
    // May also change the low zone's rule list and the rule picked in it.
    Q_INVOKABLE void splitsUpdate(int index);
    Q_INVOKABLE void loZone_convertToStyleParametersUpdate(int index);
    // High keys are pitch classes, 0 to 11, and limits are notes, 0 to 127. Values outside are
    // dropped without a signal or an event.
    Q_INVOKABLE void loZone_hiKeysUpdate(int index);
    Q_INVOKABLE void loZone_loLimsUpdate(int index);
    Q_INVOKABLE void loZone_hiLimsUpdate(int index);
    // May also change the main zone's rule list, its picked rule and its high key.
    Q_INVOKABLE void mainZone_stylePlayingParametersUpdate(int index);
    Q_INVOKABLE void mainZone_convertToStyleParametersUpdate(int index);
    Q_INVOKABLE void mainZone_hiKeysUpdate(int index);
    Q_INVOKABLE void mainZone_loLimsUpdate(int index);
    Q_INVOKABLE void mainZone_hiLimsUpdate(int index);
    // Takes the state itself and not a list index.
    Q_INVOKABLE void hiZone_flarenotesUpdate(bool on);

    // Null until the first accepted update. The model keeps ownership and the next accepted update
    // deletes the object, so the pointer must not be kept across one.
    DetailParameter* editor() const { return m_editor.get(); }
    // Takes the QML property name, not the member's: "trackIndex" reads m_trackIndex.
    int intValue(const char* name) const;

signals:
    // The constructor fills its lists before anything can be connected, so it emits none of these.
    void sectionNamesChanged();
    void keySignaturesChanged();
    void attributesChanged();
    void stylePartsChanged();
    void splitsChanged();
    void loZone_stylePlayingParametersChanged();
    void loZone_convertToStyleParametersChanged();
    void loZone_hiKeysChanged();
    void loZone_loLimsChanged();
    void loZone_hiLimsChanged();
    void mainZone_stylePlayingParametersChanged();
    void mainZone_convertToStyleParametersChanged();
    void mainZone_hiKeysChanged();
    void mainZone_loLimsChanged();
    void mainZone_hiLimsChanged();
    void hiZone_flarenoteChanged();
    // These also fire for an unchanged value, from reset and refreshSelection, so a handler cannot
    // take one as proof of a new value or of a user's pick.
    void sectionNamesIndexChanged();
    void keySignaturesIndexChanged();
    void trackIndexChanged();
    void attributesIndexChanged();
    void stylePartsIndexChanged();
    void splitsIndexChanged();
    void loZone_stylePlayingParametersIndexChanged();
    void loZone_convertToStyleParametersIndexChanged();
    void loZone_hiKeysIndexChanged();
    void loZone_loLimsIndexChanged();
    void loZone_hiLimsIndexChanged();
    void mainZone_stylePlayingParametersIndexChanged();
    void mainZone_convertToStyleParametersIndexChanged();
    void mainZone_hiKeysIndexChanged();
    void mainZone_loLimsIndexChanged();
    void mainZone_hiLimsIndexChanged();

private:
    // Stores and signals on a change (also when unchanged: `always`).
    void setInt(int& member, int value, void (DetailParameterModel::*signal)(), bool always = false);
    // Replaces the list whole; an index into the old one has to be set again afterwards.
    void setList(QStringList& member, const QStringList& value, void (DetailParameterModel::*signal)());
    // Expects the editor to be on this kind and channel already, and needs it to exist, as do the
    // three helpers below.
    void refreshSelection(int kind, int channel);
    void refreshLoConv();
    void refreshMainConv();
    void readHiKeys();
    // The four values of the open and selection events.
    void logSelection(const char* event, const char* method);
    // Sends just the method name, for picks that leave the selected section and channel alone.
    void logMethod(const char* event, const char* method);

    VelbrookCore* m_core; // not owned
    // Replaced whole by update but kept across section and channel changes, so that the picks in
    // its copy last.
    std::unique_ptr<DetailParameter> m_editor;

    // In column order, not by section kind.
    QStringList m_sectionNames;
    QStringList m_keySignatures;
    QStringList m_attributes;
    QStringList m_styleParts;
    QStringList m_splits;
    QStringList m_loZone_stylePlayingParameters;
    // Asked of the editor for the selected record, and again after a split pick.
    QStringList m_loZone_convertToStyleParameters;
    QStringList m_loZone_hiKeys;
    QStringList m_loZone_loLims;
    QStringList m_loZone_hiLims;
    // Empty until the first update, like the convert-to list after it; both come from the editor.
    QStringList m_mainZone_stylePlayingParameters;
    QStringList m_mainZone_convertToStyleParameters;
    QStringList m_mainZone_hiKeys;
    QStringList m_mainZone_loLims;
    QStringList m_mainZone_hiLims;
    // -1 before a record is shown, then 0 for off and 1 for on.
    int m_hiZone_flarenote = -1;
    // A column; -1 here and in the indexes below means that nothing is selected.
    int m_sectionNamesIndex = -1;
    int m_keySignaturesIndex = -1;
    int m_trackIndex = -1;
    int m_attributesIndex = -1;
    // The editor's part minus 8.
    int m_stylePartsIndex = -1;
    int m_splitsIndex = -1;
    int m_loZone_stylePlayingParametersIndex = -1;
    int m_loZone_convertToStyleParametersIndex = -1;
    int m_loZone_hiKeysIndex = -1;
    int m_loZone_loLimsIndex = -1;
    int m_loZone_hiLimsIndex = -1;
    int m_mainZone_stylePlayingParametersIndex = -1;
    int m_mainZone_convertToStyleParametersIndex = -1;
    int m_mainZone_hiKeysIndex = -1;
    int m_mainZone_loLimsIndex = -1;
    int m_mainZone_hiLimsIndex = -1;
};

} // namespace DetailEdit
} // namespace tess
