/*
 * Goes through the window and then every descendant. For each control, CopyFont copies the
 * settings' UiFont attributes into that control's own font, which is then set back.
 */
#include "ui/common/WindowLoading.h"

#include "core/Settings.h"
#include "core/TextHelpers.h"

#include <QWidget>

void ApplyUiFont(QWidget &window) {
    const QFont source = Settings().UiFont;
    QList<QWidget *> controls = window.findChildren<QWidget *>();
    controls.prepend(&window);
    for (QWidget *control : controls) {
        QFont font = control->font();
        CopyFont(font, source);
        control->setFont(font);
    }
}
