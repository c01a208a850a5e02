/*
 * Holds six values that QML can bind to and also write, each with a getter, a setter and a change
 * signal. Numbers and their texts are stored independently: setting a position does not rebuild
 * its string, so a caller has to set both. The setters notify only when the value differs.
 */
#pragma once
// The song transport's texts and position for the pages ("transportInfo").
#include <QObject>
#include <QString>

namespace tess {

class TransportInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString filename READ filename WRITE setFilename NOTIFY filenameChanged)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY positonChanged)
    Q_PROPERTY(QString positionString READ positionString WRITE setPositionString NOTIFY positonStringChanged)
    Q_PROPERTY(int maxPosition READ maxPosition WRITE setMaxPosition NOTIFY maxPositonChanged)
    Q_PROPERTY(QString maxPositionString READ maxPositionString WRITE setMaxPositionString NOTIFY
                   maxPositonStringChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)

public:
    using QObject::QObject;

    QString filename() const { return filename_; }
    int position() const { return position_; }
    QString positionString() const { return positionString_; }
    int maxPosition() const { return maxPosition_; }
    QString maxPositionString() const { return maxPositionString_; }
    bool isPlaying() const { return isPlaying_; }

    void setFilename(const QString& v);
    void setPosition(int v);
    void setPositionString(const QString& v);
    void setMaxPosition(int v);
    void setMaxPositionString(const QString& v);
    void setIsPlaying(bool v);

signals:
    void filenameChanged();
    // The spelling "positon" is shared by the NOTIFY clauses and the setters' code, so a rename
    // has to change all of them together.
    void positonChanged();
    void positonStringChanged();
    void maxPositonChanged();
    void maxPositonStringChanged();
    void isPlayingChanged();

private:
    QString filename_;
    // Neither setter compares position_ with maxPosition_, so the two can be set in any order.
    int position_ = 0;
    QString positionString_;
    int maxPosition_ = 0;
    QString maxPositionString_;
    bool isPlaying_ = false;
};

} // namespace tess
