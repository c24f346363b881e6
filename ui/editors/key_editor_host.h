// Keeps the key editor for the program: made on first use (its pictures are then loaded once for the life of
// the program), opened modally for a key, and asked whether it is open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/editors/composite_services.h"
#include "ui/editors/tessel_dlg_composite.h"

class QWidget;

namespace tessel {

class KeyEditorHost {
public:
    // makeServices is called once, when the editor is first opened; parent gives the window the editor belongs to.
    KeyEditorHost(std::function<CompositeEditorServices()> makeServices, std::function<QWidget*()> parent);
    ~KeyEditorHost();

    // Runs the editor for the key record; returns when it has closed.
    void Open(int controlId, uint16_t recordIndex, bool macroOnly);
    bool IsOpen() const { return editor_ != nullptr && editor_->IsOpen(); }
    // The exit sequence and the keyboard leaving: an open editor closes as Cancel does.
    void Close();
    CTessel_DlgComposite* Editor() const { return editor_.get(); }

private:
    std::function<CompositeEditorServices()> makeServices_;
    std::function<QWidget*()> parent_;
    std::unique_ptr<CTessel_DlgComposite> editor_;
};

// The rectangle of a widget on the screen, for placing the editor beside a key button; empty for none.
QRect ScreenRectOf(const QWidget* widget);

}  // namespace tessel
