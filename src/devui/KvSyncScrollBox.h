#pragma once
// The developer views' box that scrolls its lanes together.
#include <QWidget>

class KvSyncScrollBox : public QWidget {
    Q_OBJECT
public:
    explicit KvSyncScrollBox(QWidget* parent = nullptr) : QWidget(parent) {}
};
