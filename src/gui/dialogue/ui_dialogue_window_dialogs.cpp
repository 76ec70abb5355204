// The main dialogue's own small dialogs: the document formats and "О программе".

#include "dialogue/ui_dialogue_window.h"

#include "app_shell/error_report.h"
#include "app_shell/user_settings.h"
#include "dialogue/dialogue_texts.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korval {

namespace texts = dialogue_texts;

// Builds a modal dialog with one check box per key of the settings' formats object, in that
// object's order; a box starts checked only when its value is the boolean true, so a missing or
// non-boolean value shows unchecked. The caller owns the returned dialog, and every widget and
// layout inside it belongs to the dialog through Qt parenting.
std::unique_ptr<QDialog> Ui_dialogue_window::make_formats_dialog() {
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(texts::FORMATS_TITLE);
    dialog->setWindowIcon(m_icon);
    dialog->setMinimumWidth(300);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* tabs = new QTabWidget(dialog.get());
    auto* page = new QWidget(tabs);
    auto* page_layout = new QVBoxLayout(page);
    QList<QCheckBox*> boxes;
    nlohmann::ordered_json& formats = m_settings.formats();
    for (auto& item : formats.items()) {
        const std::string format = item.key();
        auto* box = new QCheckBox(QString::fromStdString(format), page);
        box->setChecked(item.value().is_boolean() && item.value().get<bool>());
        // Each box writes into the live filter at once: every parser sees it.
        connect(box, &QCheckBox::toggled, this, [this, format](bool checked) {
            // The write goes straight into the live settings and is saved at once, so every change
            // survives even if the dialog is closed without OK; OK only accepts.
            m_settings.formats()[format] = checked;
            save_settings();
        });
        page_layout->addWidget(box);
        boxes << box;
    }
    tabs->addTab(page, texts::FORMATS_TAB);
    layout->addWidget(tabs);
    auto* buttons = new QHBoxLayout();
    auto* all = new QPushButton(texts::ALL_FORMATS, dialog.get());
    auto* none = new QPushButton(texts::CLEAR_FORMATS, dialog.get());
    auto* ok = new QPushButton("OK", dialog.get());
    // Both buttons act through setChecked, so each box whose state actually changes fires its own
    // toggled handler and saves the settings; a box already in the wanted state emits nothing. The
    // lambdas hold their own copy of the list of box pointers.
    connect(all, &QPushButton::clicked, dialog.get(), [boxes] { for (QCheckBox* box : boxes) box->setChecked(true); });
    connect(none, &QPushButton::clicked, dialog.get(), [boxes] { for (QCheckBox* box : boxes) box->setChecked(false); });
    connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    return dialog;
}

// The dialog is a temporary, so it is destroyed as soon as exec returns.
void Ui_dialogue_window::choose_filters() { make_formats_dialog()->exec(); }

void Ui_dialogue_window::show_information() {
    QDialog dialog;
    dialog.setWindowTitle(texts::ABOUT_TITLE);
    dialog.setWindowIcon(m_icon);
    auto* layout = new QVBoxLayout(&dialog);
    auto* logo = new QLabel(texts::APP_TITLE, &dialog);
    logo->setFont(QFont("Arial", 35));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    const QFont text_font("Times", 12);
    // The version line and the support text get the same font, word wrapping and mouse selection;
    // the dialog lives on the stack, and its children go with it when exec returns.
    for (const QString& text : {QStringLiteral("Версия: %1.").arg(PARSER_VERSION), texts::SUPPORT}) {
        auto* label = new QLabel(text, &dialog);
        label->setFont(text_font);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    dialog.exec();
}

}  // namespace korval
