#pragma once

#include <QLabel>

namespace corvane {

/// A label drawn as a link (blue, underlined, hand cursor) that reports a left click.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace corvane
