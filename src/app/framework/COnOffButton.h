#pragma once
// A push button that draws its states from one combined picture (the state
// pictures side by side) and carries a value range: maximum while checked,
// minimum while not.
#include <QImage>
#include <QPushButton>
#include <QString>

namespace DududaDezor {

class COnOffButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(RangeType rangeType READ getRangeType WRITE setRangeType)
    Q_PROPERTY(double value READ getValue WRITE setValue)
    Q_PROPERTY(double minimum READ getMinimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ getMaximum WRITE setMaximum)
    Q_PROPERTY(StateTrigger stateTrigger READ getStateTrigger WRITE setStateTrigger)
    Q_PROPERTY(QImage combinedImage READ getCombinedImage WRITE setCombinedImage)
    Q_PROPERTY(CombinedImageOrder combinedImageOrder READ getCombinedImageOrder WRITE setCombinedImageOrder)
    Q_PROPERTY(QString namedAddress READ getNamedAddress WRITE setNamedAddress)

public:
    enum RangeType { RangePlainValue = 0, RangeNormalized = 1 };
    Q_ENUM(RangeType)
    enum StateTrigger { ButtonPush = 0, ButtonRelease = 1 };
    Q_ENUM(StateTrigger)
    enum CombinedImageOrder { Off_On = 0, Off_PushOn_PushOff_On = 1, Off_On_DisableOff_DisableOn = 2 };
    Q_ENUM(CombinedImageOrder)

    explicit COnOffButton(QWidget* parent = nullptr);
    ~COnOffButton() override;

    // Checkable buttons only: checked when the value lies above the middle.
    virtual void updateCheckedFromValue();
    virtual void setRangeType(RangeType type) { m_rangeType = type; }
    virtual RangeType getRangeType() const { return m_rangeType; }
    // An attribute for the owner's use; the button never reads it.
    virtual void setAttribute(int attribute) { m_attribute = attribute; }
    virtual int getAttribute() const { return m_attribute; }
    virtual void setNamedAddress(const QString& address) { m_namedAddress = address; }
    virtual QString getNamedAddress() const { return m_namedAddress; }
    virtual double getValue() const { return m_value; }
    virtual void setValue(double value) { m_value = value; }
    virtual double getMinimum() const { return m_minimum; }
    virtual void setMinimum(double value) { m_minimum = value; }
    virtual double getMaximum() const { return m_maximum; }
    virtual void setMaximum(double value) { m_maximum = value; }

    StateTrigger getStateTrigger() const { return m_stateTrigger; }
    void setStateTrigger(StateTrigger trigger) { m_stateTrigger = trigger; }
    QImage getCombinedImage() const { return m_combinedImage; }
    void setCombinedImage(const QImage& image) { m_combinedImage = image; }
    CombinedImageOrder getCombinedImageOrder() const { return m_order; }
    void setCombinedImageOrder(CombinedImageOrder order) { m_order = order; }

    // The part of the combined image drawn for the current state; empty
    // when nothing is drawn.
    QRect currentStrip() const;

signals:
    void signalsOfTriggered();

public slots:
    void checkUpdate();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pushesState(const QMouseEvent* event) const;

    RangeType m_rangeType = RangeNormalized;
    double m_value = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 100.0;
    StateTrigger m_stateTrigger = ButtonRelease;
    QImage m_combinedImage;
    CombinedImageOrder m_order = Off_On;
    QString m_namedAddress;
    bool m_lastDown = false;
    bool m_lastChecked = false;
    int m_attribute = 0;
};

} // namespace DududaDezor
