#pragma once
// A text field that takes dropped files with one of its suffixes (and
// folders when allowed) and hands the drop to its owner.
#include <QMimeData>
#include <QStringList>
#include <QTextEdit>

namespace DududaDezor {

class CTextEditDrop : public QTextEdit {
    Q_OBJECT
public:
    explicit CTextEditDrop(QWidget* parent = nullptr);

    void appendAcceptSuffix(const QString& suffix) { m_suffixes.append(suffix); }
    QStringList acceptSuffixes() const { return m_suffixes; }
    void setAcceptFolder(bool accept) { m_acceptFolder = accept; }
    bool acceptsFolder() const { return m_acceptFolder; }

    // At least one URL is an existing local file with one of the suffixes
    // (any letter case), or a folder while folders are taken.
    bool canTake(const QMimeData* mime) const;

signals:
    void acceptDrop(const QMimeData* inMimeData);
    void mouseDoubleClicked();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QStringList m_suffixes;
    bool m_acceptFolder = false;
};

} // namespace DududaDezor
