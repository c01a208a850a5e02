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

class ChordPaletteKeyModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TypeRole = Qt::UserRole + 1, EnableRole, VisibleRole };

    explicit ChordPaletteKeyModel(ChordPaletteKeyModelType kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A key of the page was clicked, by its name.
    Q_INVOKABLE void onClick(const QString& text);
    // Lights the keys of this pitch class (none for 12 and above).
    void update(int pitchClass);

    ChordPaletteKeyModelType kind() const { return m_kind; }

signals:
    void chordUpdated();

private:
    struct Row {
        QString type;
        bool enable = false;
        bool visible = false;
    };
    ChordPaletteKeyModelType m_kind;
    std::vector<int> m_keys; // pitch classes; -1 the gap between D# and F#
    QVector<Row> m_rows;
};

class ChordPaletteChordTypeModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TypeRole = Qt::UserRole + 1, EnableRole };

    explicit ChordPaletteChordTypeModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void onClick(const QString& text);
    // Lights the type (none for 127).
    void update(int type);

signals:
    void chordUpdated();

private:
    struct Row {
        QString type;
        bool enable = false;
    };
    QVector<Row> m_rows;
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
