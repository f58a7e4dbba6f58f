/*
 * Builds the text boxes, labels and tab pages of the person form. textBox names each box by its
 * index, keeps its field in the "tag" property and limits typing to the field's length.
 * DetailsPage lays labels and boxes row by row in a three-column grid; finish belongs after the
 * last line, since it stretches the first row below it.
 */
#include "addressbook/PersonForm.h"

#include "ui/binding/TypingLimit.h"

#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace mv {

int PersonForm::textLimit(const QString &field)
{
    // Characters allowed per field; a field not listed here gets 0 from value below and so no
    // typing limit.
    static const QHash<QString, int> limits = {
        {QStringLiteral("FirstName"), 35},     {QStringLiteral("NickName"), 15},
        {QStringLiteral("SpouseName"), 35},    {QStringLiteral("ChildrenNames"), 75},
        {QStringLiteral("EmailAddress"), 50},  {QStringLiteral("Address1"), 30},
        {QStringLiteral("Address2"), 30},      {QStringLiteral("City"), 35},
        {QStringLiteral("State_Region"), 35},  {QStringLiteral("PostalCode"), 20},
        {QStringLiteral("Country"), 35},       {QStringLiteral("HomePhone"), 25},
        {QStringLiteral("FaxNumberHome"), 25}, {QStringLiteral("MobilePhone"), 25},
        {QStringLiteral("CarPhone"), 25},      {QStringLiteral("CompanyName"), 35},
        {QStringLiteral("Title"), 35},         {QStringLiteral("WorkPhone"), 25},
        {QStringLiteral("FaxNumberWork"), 25}, {QStringLiteral("HobbiesDetails"), 250},
    };
    return limits.value(field, 0);
}

QLineEdit *PersonForm::textBox(int index, const QString &field)
{
    auto *box = new QLineEdit;
    // Index 3 gives "txtFields_3"; the label of the same line is numbered alike by label().
    box->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    box->setProperty("tag", field);
    if (const int limit = textLimit(field); limit > 0)
        TypingLimit::set(box, limit);
    return box;
}

QLabel *PersonForm::label(int index, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption);
    l->setObjectName(QStringLiteral("lblLabels_%1").arg(index));
    // The buddy makes the label's shortcut key move the focus to its box.
    l->setBuddy(buddy);
    return l;
}

PersonForm::DetailsPage::DetailsPage(QTabWidget *tabs, const QString &title)
{
    auto *page = new QWidget;
    m_grid = new QGridLayout(page);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(6);
    // Column 0 holds the labels; its minimum width lines the boxes up under each other.
    m_grid->setColumnMinimumWidth(0, 150);
    tabs->addTab(page, title);
}

void PersonForm::DetailsPage::addLine(QLabel *label, QWidget *box, QWidget *second)
{
    if (label)
        m_grid->addWidget(label, m_row, 0);
    // With a second widget, box and second share columns 1 and 2; without one, the box spans both.
    if (second) {
        m_grid->addWidget(box, m_row, 1);
        m_grid->addWidget(second, m_row, 2);
    } else {
        m_grid->addWidget(box, m_row, 1, 1, 2);
    }
    ++m_row;
}

// A control across the page leaves the label column empty.
void PersonForm::DetailsPage::addAcross(QWidget *control)
{
    m_grid->addWidget(control, m_row, 1, 1, 2);
    ++m_row;
}

void PersonForm::DetailsPage::finish()
{
    // Columns 1 and 2 share any extra width equally while the labels keep theirs, and the stretch
    // on the first empty row keeps the lines at the top of the page.
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(2, 1);
    m_grid->setRowStretch(m_row, 1);
}

} // namespace mv
