#pragma once
// The chord palette window's models: four key rows (chord white and black
// keys, bass white and black pedals) and the 35 chord types. A click on the
// page changes the live chord; the main window then sets the chord text and
// lights the keys and the type of the current chord. Published on the main
// page's root context; GUI thread.
#include <QAbstractListModel>
#include <QString>
#include <QVector>

#include <vector>

class QQmlContext;

namespace tess {

enum ChordPaletteKeyModelType { ChordWhiteKeys = 0, ChordBlackKeys = 1, BassWhiteKeys = 2, BassBlackKeys = 3 };

// Rows of names with their lit flag, the common part of the key and type
// lists; key lists also say whether a row is a real key.
class ChordPaletteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TypeRole = Qt::UserRole + 1, EnableRole, VisibleRole };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void chordUpdated();

protected:
    ChordPaletteListModel(bool withVisible, QObject* parent);
    void appendRow(const QString& type, bool visible);
    // Sets every row's lit flag and announces the whole list as changed.
    template <typename Lit>
    void light(Lit lit)
    {
        for (int row = 0; row < m_rows.size(); ++row)
            m_rows[row].enable = lit(row);
        emit dataChanged(index(0), index(static_cast<int>(m_rows.size()) - 1), {});
    }

private:
    struct Row {
        QString type;
        bool enable = false;
        bool visible = true;
    };
    bool m_withVisible;
    QVector<Row> m_rows;
};

class ChordPaletteKeyModel : public ChordPaletteListModel {
    Q_OBJECT
public:
    explicit ChordPaletteKeyModel(ChordPaletteKeyModelType kind, QObject* parent = nullptr);

    // A key of the page was clicked, by its name.
    Q_INVOKABLE void onClick(const QString& text);
    // Lights the keys of this pitch class (none for 12 and above).
    void update(int pitchClass);

    ChordPaletteKeyModelType kind() const { return m_kind; }

private:
    ChordPaletteKeyModelType m_kind;
    std::vector<int> m_keys; // pitch classes; -1 the gap between D# and F#
};

class ChordPaletteChordTypeModel : public ChordPaletteListModel {
    Q_OBJECT
public:
    explicit ChordPaletteChordTypeModel(QObject* parent = nullptr);

    Q_INVOKABLE void onClick(const QString& text);
    // Lights the type (none for 127).
    void update(int type);
};

class ChordPaletteWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY chordPalleteOpenedChanged)
public:
    // Publishes itself, the five models and the three texts on the context.
    explicit ChordPaletteWindow(QQmlContext* context, QObject* parent = nullptr);
    ~ChordPaletteWindow() override;

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool open);

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();

    static void setChordPaletteChordText(QQmlContext* context, const QString& text);
    static void setMidiInConnected(QQmlContext* context, bool connected);

    ChordPaletteKeyModel* keyModel(ChordPaletteKeyModelType kind) const { return m_keys[kind]; }
    ChordPaletteChordTypeModel* typeModel() const { return m_types; }

signals:
    void notifyChordUpdate();
    void chordPalleteOpenedChanged();

public slots:
    // Lights the keys and the type of the current live chord.
    void updateChordPaletteUI();

private slots:
    void chordUpdated();

private:
    ChordPaletteKeyModel* m_keys[4];
    ChordPaletteChordTypeModel* m_types;
    bool m_isOpen = false;
};

} // namespace tess
