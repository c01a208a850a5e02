#pragma once
// The fixed labels and gradient colours of the detail windows' 15 section
// buttons (Intro A-C, Main A-D, Fill In AA-DD, the break, Ending A-C).
#include <QObject>
#include <QString>
#include <QStringList>

namespace tess::DetailEdit {

class SectionPlayerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList sectionNames_ MEMBER m_sectionNames CONSTANT)
    Q_PROPERTY(QStringList sectionNames2Variation_ MEMBER m_sectionNames2Variation CONSTANT)
    Q_PROPERTY(QStringList startGradients_ MEMBER m_startGradients CONSTANT)
    Q_PROPERTY(QStringList endGradients_ MEMBER m_endGradients CONSTANT)

public:
    SectionPlayerModel();

    // Colours of a column's group; "#000000" outside 0..14.
    Q_INVOKABLE QString getSectionColorStart(int index) const;
    Q_INVOKABLE QString getSectionColorEnd(int index) const;

private:
    QStringList m_sectionNames;
    QStringList m_sectionNames2Variation;
    QStringList m_startGradients;
    QStringList m_endGradients;
};

} // namespace tess::DetailEdit
