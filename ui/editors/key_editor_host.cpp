/*
 * Keeps one key editor, created by the first Open and reused by later ones.
 */
#include "ui/editors/key_editor_host.h"

#include <QWidget>

namespace tessel {

KeyEditorHost::KeyEditorHost(std::function<CompositeEditorServices()> makeServices, std::function<QWidget*()> parent)
    : makeServices_(std::move(makeServices)), parent_(std::move(parent)) {}

KeyEditorHost::~KeyEditorHost() = default;

void KeyEditorHost::Open(int controlId, uint16_t recordIndex, bool macroOnly) {
    // The services and the parent are fetched only at creation; later changes to what the
    // callbacks return do not reach an existing editor.
    if (!editor_) editor_ = std::make_unique<CTessel_DlgComposite>(makeServices_(), parent_ ? parent_() : nullptr);
    editor_->OpenForKey(controlId, recordIndex, macroOnly);
}

void KeyEditorHost::Close() {
    if (editor_) editor_->AskToClose();
}

QRect ScreenRectOf(const QWidget* widget) {
    // No widget gives an empty rectangle.
    if (widget == nullptr) return {};
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

}  // namespace tessel
