/*
 * Qt's view calls these overrides in order. createEditor returns a bare QPlainTextEdit parented to
 * the view's widget, setEditorData fills it from the cell's EditRole value, and setModelData
 * writes its plain text back under EditRole. An editor of any other type is left untouched.
 */
#include "tables/text_edit_delegate.h"

#include <QPlainTextEdit>

namespace korval {

QWidget* TextEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    return new QPlainTextEdit(parent);
}

void TextEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) text->setPlainText(index.data(Qt::EditRole).toString());
}

void TextEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) model->setData(index, text->toPlainText(), Qt::EditRole);
}

}  // namespace korval
