#pragma once
// The user's preferences that the settings page binds to. Loaded from the
// settings file at start, written back when the page saves. GUI thread only.
#include <QObject>
#include <QString>

namespace tess {

class VelbrookCore;
class ModelModeList;

namespace PreferenceKey {
extern const QString styleFileMaxSize;
extern const QString MaxSumDeltaTime;
extern const QString openChordPalleteAutomatically;
extern const QString allowDataToBeSent;
extern const QString displayMarkerIndex;
extern const QString useSectionPartMarker;
} // namespace PreferenceKey

class AppPreference : public QObject {
    Q_OBJECT
    Q_PROPERTY(int styleFileMaxSize READ getStyleFileMaxSize WRITE setStyleFileMaxSize NOTIFY styleFileMaxSizeChanged)
    Q_PROPERTY(bool openChordPalleteAutomatically READ getOpenChordPalleteAutomatically WRITE
                   setOpenChordPalleteAutomatically NOTIFY openChordPalleteAutomaticallyChanged)
    Q_PROPERTY(bool allowDataToBeSent READ getAllowDataToBeSent WRITE setAllowDataToBeSent NOTIFY
                   allowDataToBeSentChanged)
    Q_PROPERTY(int displayMarkerIndex READ getDisplayMarkerIndex WRITE setDisplayMarkerIndex NOTIFY
                   displayMarkerIndexChanged)
    Q_PROPERTY(bool useSectionPartMarker READ getUseSectionPartMarker WRITE setUseSectionPartMarker NOTIFY
                   useSectionPartMarkerChanged)
    Q_PROPERTY(bool isMutableStyleFileMaxSize READ getIsMutableStyleFileMaxSize WRITE
                   setIsMutableStyleFileMaxSize NOTIFY isMutableStyleFileMaxSizeChanged)

public:
    static constexpr int kDefaultStyleFileMaxSizeKB = 128;
    // The settings page's range of the limit; a stored value is held to it.
    static constexpr int kMinStyleFileMaxSizeKB = 16;
    static constexpr int kMaxStyleFileMaxSizeKB = 1024;
    static constexpr int kDefaultMaxSumDeltaTime = 6912000;

    // The process-wide core and model-mode list unless a test hands others.
    explicit AppPreference(VelbrookCore* core = nullptr, ModelModeList* modes = nullptr, QObject* parent = nullptr);

    int getStyleFileMaxSize() const { return styleFileMaxSize; }
    int getMaxSumDeltaTime() const { return MaxSumDeltaTime; }
    bool getOpenChordPalleteAutomatically() const { return openChordPalleteAutomatically; }
    bool getAllowDataToBeSent() const { return allowDataToBeSent; }
    int getDisplayMarkerIndex() const { return displayMarkerIndex; }
    bool getUseSectionPartMarker() const { return useSectionPartMarker; }
    bool getIsMutableStyleFileMaxSize() const { return isMutableStyleFileMaxSize; }

    void setStyleFileMaxSize(int value);
    void setOpenChordPalleteAutomatically(bool value);
    void setAllowDataToBeSent(bool value);
    void setDisplayMarkerIndex(int value);
    void setUseSectionPartMarker(bool value);
    void setIsMutableStyleFileMaxSize(bool value);

    Q_INVOKABLE void save();
    Q_INVOKABLE void load();
    // After a change of model mode: the limit that mode allows.
    void updateStyleFileMaxSize();

signals:
    void styleFileMaxSizeChanged();
    void openChordPalleteAutomaticallyChanged();
    void allowDataToBeSentChanged();
    void displayMarkerIndexChanged();
    void useSectionPartMarkerChanged();
    void isMutableStyleFileMaxSizeChanged();
    void allowDataToBeSentSaved();
    void displayMarkerIndexSaved();
    void useSectionPartMarkerSaved();

private:
    void applyStyleSizeLimit(); // steps shared by load and the mode update

    VelbrookCore* core;   // not owned
    ModelModeList* modes; // not owned
    int styleFileMaxSize = kDefaultStyleFileMaxSizeKB;
    int MaxSumDeltaTime = kDefaultMaxSumDeltaTime;
    bool openChordPalleteAutomatically = true;
    bool allowDataToBeSent = true;
    int displayMarkerIndex = 0;
    bool useSectionPartMarker = false;
    bool isMutableStyleFileMaxSize = false;
};

} // namespace tess
