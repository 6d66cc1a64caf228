#pragma once

#include <QCommandLinkButton>

namespace corvane {

/// A command link that is as good by keyboard as by mouse outside a dialog: Enter presses it as
/// Space does, and it shows a focus frame when it has the keyboard focus (a flat command link
/// shows none of its own).
class StepLink : public QCommandLinkButton
{
    Q_OBJECT

public:
    StepLink(const QString& title, const QString& description, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace corvane
