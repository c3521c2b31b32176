/*
 * Drives the property screens and forms as a user would and compares what they show with what the
 * in-memory repositories hold. Each test gets a fresh World, fills the repositories, and then
 * opens a screen or dialog under the World's window. Data goes in before the screen opens; where a
 * test changes it later, it calls loadAllData() so that the view model sees the change. Loading
 * and layout run through the event loop, so results are mostly polled with the QTRY macros. Dialog
 * tests keep the task that show() returns and run it to its end before reading the stored rows.
 */
#include "features/properties/portfolio_screen_fixture.h"
#include "support/required_markers.h"
#include "support/run_sync.h"
#include "support/test_main.h"

#include "features/buildings/add_edit_building_dialog.h"
#include "features/properties/add_edit_property_dialog.h"
#include "features/properties/property_card.h"
#include "features/properties/property_detail_screen.h"
#include "features/properties/property_list_screen.h"
#include "features/properties/property_view_model.h"
#include "shared/components/app_button.h"
#include "shared/components/currency_display.h"
#include "shared/components/empty_state.h"
#include "shared/components/lazy_loading_footer.h"
#include "shared/components/list_pager.h"
#include "shared/components/paged_list_view.h"
#include "shared/components/portfolio_widgets.h"
#include "shared/components/themed_label.h"
#include "shared/dialogs/confirm_dialog.h"
#include "shared/forms/app_dropdown.h"
#include "shared/forms/app_text_field.h"
#include "shared/shell/shell_session.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>

using namespace Qt::StringLiterals;
using namespace PortfolioScreenFixture;

namespace {

// Reads only the cards built so far, in list order: with 30 properties and one page loaded this
// gives twelve names.
QStringList cardNames(PagedListView *list)
{
    QStringList names;
    for (int i = 0; i < list->cardCount(); ++i)
        names << child<ThemedLabel>(list->cardAt(i), "propertyName")->text();
    return names;
}

} // namespace

// The property list, its property and building forms, and the property detail screen.
class TestPropertyScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<World> _world;

    // Seed the repositories before calling this, since it returns only once the view model has
    // stopped loading. The screen is a child of the window and is deleted with it, so callers do
    // not free it.
    PropertyListScreen *listScreen()
    {
        auto *screen = new PropertyListScreen(_world->context(), _world->window.get());
        screen->resize(_world->window->size());
        _world->show();
        screen->show();
        if (!QTest::qWaitFor(
                [this] { return !_world->context().model<PropertyViewModel>().isLoading(); }))
            qFatal("the properties did not load");
        return screen;
    }

    // Numbers are padded to two digits, so index 3 gives PROP_03 and "Property 03". Up to 100
    // rows, text order is then the same as number order.
    void seedProperties(int count)
    {
        for (int i = 0; i < count; ++i)
            _world->repos().properties.properties
                << makeProperty(u"PROP_%1"_s.arg(i, 2, 10, QLatin1Char('0')),
                       u"Property %1"_s.arg(i, 2, 10, QLatin1Char('0')));
    }

private slots:
    // A new World for each test and each data row keeps rows, recorded notices and call counts
    // from carrying over.
    void init() { _world = std::make_unique<World>(); }
    void cleanup() { _world.reset(); }

    // Pages of twelve, by scrolling near the end or by the footer's button, clamped to the
    // total; a new search goes back to the first page.
    void pagesOfTwelve()
    {
        seedProperties(30);
        PropertyListScreen *screen = listScreen();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 12);
        QCOMPARE(list->footer()->statusText(), u"Showing 12 of 30 properties"_s);

        QTest::mouseClick(list->footer()->findChild<AppButton *>(), Qt::LeftButton);
        QTRY_COMPARE(list->cardCount(), 24);
        QScrollArea *scroll = list;
        // The new cards must be laid out before the bar has a range; with a maximum of 0 the next
        // line would scroll nowhere.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // 24 and another twelve would be 36, so this step stops at the total of 30.
        QTRY_COMPARE(list->cardCount(), 30);
        // At the total, reaching the end again starts no step (a step starts on the scroll).
        QScrollBar *bar = scroll->verticalScrollBar();
        // The bar must stand short of its end first: setting a value it already has emits no
        // signal, and the check below would then pass without testing anything.
        QTRY_VERIFY(!list->pager().isLoadingMore() && bar->value() < bar->maximum());
        // The spy starts after the earlier steps have settled, so it counts only what this last
        // scroll causes.
        QSignalSpy steps(&list->pager(), &ListPager::changed);
        bar->setValue(bar->maximum());
        QVERIFY(!list->pager().isLoadingMore());
        QCOMPARE(steps.count(), 0);
        QCOMPARE(list->cardCount(), 30);

        // The search text matches all 30 names, so a drop from 30 cards to 12 can only come from
        // going back to the first page.
        QTest::keyClicks(child<QLineEdit>(screen, "propertySearch"), u"Property"_s);
        QTRY_COMPARE(list->cardCount(), 12);
        QCOMPARE(cardNames(list).first(), u"Property 00"_s);
    }

    void columnsAndFilterBarFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("filtersInARow");
        // Columns and filters switch at different widths. There is one column up to 700, two from
        // 701 to 1200 and three from 1201, while the filters already share a row at 700. At 600
        // they are still stacked, because the bar is narrower than the window and falls below its
        // own limit of 560.
        QTest::newRow("420") << 420 << 1 << false;
        QTest::newRow("600") << 600 << 1 << false;
        QTest::newRow("700") << 700 << 1 << true;
        QTest::newRow("701") << 701 << 2 << true;
        QTest::newRow("1200") << 1200 << 2 << true;
        QTest::newRow("1201") << 1201 << 3 << true;
        QTest::newRow("1400") << 1400 << 3 << true;
    }
    void columnsAndFilterBarFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(bool, filtersInARow);
        seedProperties(4);
        PropertyListScreen *screen = listScreen();
        // Both are resized, as in listScreen(), because the screen's size is set by hand rather
        // than by a layout of the window.
        _world->window->resize(width, 760);
        screen->resize(width, 760);
        QTRY_COMPARE(screen->list()->columnCount(), columns);
        auto *search = child<QLineEdit>(screen, "propertySearch");
        auto *type = child<QComboBox>(screen, "propertyTypeFilter");
        // Search field and type filter share a row exactly when their top edges are equal. The
        // comparison gives a bool, so one line covers both layouts.
        QTRY_COMPARE(search->geometry().top() == type->geometry().top(), filtersInARow);
        // The bar itself decides: a row from 560 pixels of its own width.
        QCOMPARE(child<QWidget>(screen, "propertyFilterBar")->width() >= 560, filtersInARow);
    }

    // A card counts every unit of its property, whatever the unit list filters; search and type
    // together narrow the list, and nothing left shows the empty state.
    void cardsCountUnitsAndFiltersNarrowTheList()
    {
        auto &repos = _world->repos();
        repos.properties.properties
            << makeProperty(u"PROP_A"_s, u"Alpha"_s) << makeProperty(u"PROP_B"_s, u"Lake View"_s)
            << makeProperty(u"PROP_C"_s, u"Palm Villa"_s, PropertyType::villa);
        repos.units.add(makeUnit(u"U1"_s, u"PROP_A"_s, u"A-1"_s, 1, UnitStatus::occupied));
        repos.units.add(makeUnit(u"U2"_s, u"PROP_A"_s, u"A-2"_s));
        repos.units.add(makeUnit(u"U3"_s, u"PROP_A"_s, u"A-3"_s, 1, UnitStatus::occupied));
        // With this filter on, only A-2 of Alpha's three units would pass. The card must still say
        // 3 units with 2 occupied, which shows that it does not count from the filtered list.
        _world->context().model<PropertyViewModel>().setUnitStatusFilter(UnitStatus::available);
        PropertyListScreen *screen = listScreen();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 3);
        QCOMPARE(child<ThemedLabel>(list->cardAt(0), "propertyUnits")->text(),
            u"3 Units (2 Occupied)"_s);
        QCOMPARE(child<ThemedLabel>(list->cardAt(1), "propertyUnits")->text(),
            u"0 Units (0 Occupied)"_s);

        auto *type = child<QComboBox>(screen, "propertyTypeFilter");
        const int villa = type->findData(int(PropertyType::villa));
        type->setCurrentIndex(villa);
        // The signal is sent by hand because setCurrentIndex alone does not emit activated.
        emit type->activated(villa);
        QTRY_COMPARE(cardNames(list), QStringList({ u"Palm Villa"_s }));
        // The villa filter is still set. "lake" matches only Lake View, which is an apartment, so
        // the two conditions together leave nothing; either one alone would leave a card.
        QTest::keyClicks(child<QLineEdit>(screen, "propertySearch"), u"lake"_s);
        QTRY_VERIFY(list->showsEmptyState());
        QVERIFY(texts(list->emptyState()).contains(u"No properties found"_s));
    }

    // Confirmed, the property goes; cancelled, nothing does; refused by the database, the
    // notice shows and the list stays.
    void deleteAsksFirstAndARefusalKeepsTheList_data()
    {
        // left is the number of properties expected afterwards, out of two: only a confirmed
        // deletion that the repository accepts brings it down to 1.
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("left");
        QTest::newRow("confirmed") << true << false << 1;
        QTest::newRow("cancelled") << false << false << 2;
        QTest::newRow("refused") << true << true << 2;
    }
    void deleteAsksFirstAndARefusalKeepsTheList()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, refused);
        QFETCH(int, left);
        _world->repos().properties.properties << makeProperty(u"PROP_A"_s, u"Alpha"_s)
                                              << makeProperty(u"PROP_B"_s, u"Beta"_s);
        // Makes the repository's deleteProperty fail, so the refusal comes from below the view
        // model and the dialog behaves as usual.
        if (refused)
            _world->repos().properties.failOn(u"deleteProperty"_s);
        PropertyListScreen *screen = listScreen();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->cardCount(), 2);
        auto *card = qobject_cast<PropertyCard *>(list->cardAt(0));
        QVERIFY(card);
        // The action is triggered directly, without opening the menu, whose popup would otherwise
        // have to be handled by the test.
        card->menu()->findChild<QAction *>(u"propertyDelete"_s)->trigger();
        auto *question = openDialog<ConfirmDialog>(_world->window.get());
        QVERIFY(question->findChildren<ThemedLabel *>().size() > 0);
        QTest::mouseClick(
            confirm ? question->confirmButton() : question->cancelButton(), Qt::LeftButton);
        // A refused call is counted as well, so the count follows confirm alone; only the row
        // count tells success from refusal.
        QTRY_COMPARE(_world->repos().properties.callCount(u"deleteProperty"_s), confirm ? 1 : 0);
        QTRY_VERIFY(!_world->context().model<PropertyViewModel>().isLoading());
        QTRY_COMPARE(list->cardCount(), left);
        QCOMPARE(_world->repos().properties.properties.size(), left);
        // An error is the last notice only in the refused row. The cancelled and confirmed rows
        // must leave no notice at all, which the next check covers.
        QCOMPARE(_world->notices.lastIsError(), refused);
        if (!refused)
            QCOMPARE(_world->notices.notices.size(), 0);
    }

    void propertyFormRefusesBlanksOnSubmit()
    {
        _world->show();
        auto task = AddEditPropertyDialog::show(_world->window.get(), _world->context());
        auto *dialog = openDialog<AddEditPropertyDialog>(_world->window.get());
        QCOMPARE(dialog->submitLabel(), u"Create Property"_s);
        QCOMPARE(child<AppDropdown>(dialog, "propertyTypeField")->valueAs<int>(),
            int(PropertyType::apartment));
        auto *name = child<AppTextField>(dialog, "propertyNameField");
        // Three spaces are typed to show two things: typing alone raises no error, and on submit a
        // text of blanks counts as empty.
        QTest::keyClicks(name->lineEdit(), u"   "_s);
        QVERIFY(!name->hasError());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        for (const char *required : { "propertyNameField", "propertyAddressField",
                 "propertyCityField", "propertyStateField", "propertyPinCodeField" })
            QCOMPARE(
                child<AppTextField>(dialog, required)->errorText(), u"This field is required"_s);
        // The landmark is optional, so it stays without an error although it is as empty as the
        // others.
        QVERIFY(!child<AppTextField>(dialog, "propertyLandmarkField")->hasError());
        QCOMPARE(_world->repos().properties.callCount(u"saveProperty"_s), 0);
        // Compares the fields that are required with those marked so on the form; an empty list
        // means that no required field lacks its marker.
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // The dialog is still open after the refused submit, so it is rejected to let the task
        // from show() finish.
        dialog->reject();
        runSync(std::move(task));
    }

    // A new property is stored trimmed, without blank optional texts, for the fallback owner
    // when nobody is signed in; an edit keeps the owner and the stored landmark when cleared.
    void propertyFormSavesTrimmedValues()
    {
        _world->show();
        auto task = AddEditPropertyDialog::show(_world->window.get(), _world->context());
        auto *dialog = openDialog<AddEditPropertyDialog>(_world->window.get());
        child<AppTextField>(dialog, "propertyNameField")->setText(u"  Green Valley "_s);
        child<AppTextField>(dialog, "propertyAddressField")->setText(u" Plot 42 "_s);
        child<AppTextField>(dialog, "propertyCityField")->setText(u"Pune"_s);
        child<AppTextField>(dialog, "propertyStateField")->setText(u"MH"_s);
        child<AppTextField>(dialog, "propertyPinCodeField")->setText(u"PIN-x"_s);
        // Blanks in an optional field must be stored as no value, not as an empty or blank text;
        // the landmark check below expects nullopt.
        child<AppTextField>(dialog, "propertyLandmarkField")->setText(u"   "_s);
        pick(child<AppDropdown>(dialog, "propertyTypeField"), int(PropertyType::villa));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        // Runs the save to its end; the repository is read only after this.
        runSync(std::move(task));
        QCOMPARE(_world->repos().properties.properties.size(), 1);
        Property saved = _world->repos().properties.properties.first();
        QCOMPARE(saved.name, u"Green Valley"_s);
        QCOMPARE(saved.address, u"Plot 42"_s);
        QCOMPARE(saved.pinCode, u"PIN-x"_s);
        QCOMPARE(saved.type, PropertyType::villa);
        QCOMPARE(saved.landmark, std::nullopt);
        // No one signs in during this test, so the owner is the session's fallback id.
        QCOMPARE(saved.ownerId, ShellSession::nobodySignedInId);
        QCOMPARE(_world->notices.lastMessage(), u"Property created successfully."_s);

        // The stored row is given an owner, a landmark and notes that the form did not set, so the
        // edit below can show which of them survive.
        saved.ownerId = u"USR_9"_s;
        saved.landmark = u"Near Metro"_s;
        saved.notes = u"gate code 12"_s;
        _world->repos().properties.properties[0] = saved;
        // The row was changed behind the view model's back, so it is loaded again before the edit
        // starts.
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        // openDialog() searches by type alone and could return the first dialog while it is still
        // waiting to be deleted, so that one must be gone before the second opens.
        QTRY_VERIFY(!_world->window->findChild<AddEditPropertyDialog *>());
        auto edit = AddEditPropertyDialog::show(_world->window.get(), _world->context(), saved);
        dialog = openDialog<AddEditPropertyDialog>(_world->window.get());
        QCOMPARE(dialog->submitLabel(), u"Save Changes"_s);
        // Clearing the field does not clear the stored value: an empty landmark on an edit leaves
        // "Near Metro" in place.
        child<AppTextField>(dialog, "propertyLandmarkField")->setText(QString());
        child<AppTextField>(dialog, "propertyNameField")->setText(u"Green Valley II"_s);
        dialog->submit();
        runSync(std::move(edit));
        const Property edited = _world->repos().properties.properties.first();
        QCOMPARE(edited.name, u"Green Valley II"_s);
        QCOMPARE(edited.ownerId, u"USR_9"_s);
        QCOMPARE(edited.landmark, u"Near Metro"_s);
        QCOMPARE(edited.notes, u"gate code 12"_s);
        // An edit keeps the creation time of the stored row.
        QCOMPARE(edited.createdAt, saved.createdAt);
        QCOMPARE(_world->notices.lastMessage(), u"Property updated successfully."_s);
    }

    // While the save runs the form is locked; closed under it, no notice and no crash.
    void propertyFormBusyAndClosedWhileSaving()
    {
        // Holds the save open inside the repository until release(), which gives the test time to
        // look at the form while it is busy.
        _world->repos().properties.hold(u"saveProperty"_s);
        _world->show();
        auto task = AddEditPropertyDialog::show(_world->window.get(), _world->context());
        // A QPointer, since the dialog is deleted by hand further down while its save is still
        // pending.
        QPointer<AddEditPropertyDialog> dialog
            = openDialog<AddEditPropertyDialog>(_world->window.get());
        for (const char *name : { "propertyNameField", "propertyAddressField", "propertyCityField",
                 "propertyStateField", "propertyPinCodeField" })
            child<AppTextField>(dialog, name)->setText(u"x"_s);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->submitButton()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        // Calling submit() directly goes round the disabled button. The count of 1 shows that the
        // dialog itself refuses a second save while one is running.
        dialog->submit();
        QCOMPARE(_world->repos().properties.callCount(u"saveProperty"_s), 1);

        // The dialog is destroyed while the save is held, and the task from show() must still
        // finish. Only then is the save released, so its result comes back to a form that no
        // longer exists.
        delete dialog.data();
        runSync(std::move(task));
        _world->repos().properties.release();
        // Waits for the late save to pass through the view model; checking the notices earlier
        // could miss one that it raises.
        QTRY_VERIFY(!_world->context().model<PropertyViewModel>().isLoading());
        QCOMPARE(_world->notices.notices.size(), 0);
    }

    // Floors are whole numbers. " 12 " is trimmed and gives 12, while "2.5" and "five" do not read
    // as whole numbers and are saved as 1, not as the stored 5.
    void buildingFormFloors_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("saved");
        // A null QString means that the field is not touched at all, which differs from typing an
        // empty text; the isNull() check in the test depends on it.
        QTest::newRow("untouched") << 5 << QString() << 5;
        QTest::newRow("twelve") << 5 << u" 12 "_s << 12;
        QTest::newRow("a fraction") << 5 << u"2.5"_s << 1;
        QTest::newRow("a word") << 5 << u"five"_s << 1;
    }
    void buildingFormFloors()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(int, saved);
        Building existing = makeBuilding(u"BLD_1"_s, u"PROP_A"_s, u"Block A"_s, stored);
        existing.buildingNumber = u"A"_s;
        _world->repos().properties.properties << makeProperty(u"PROP_A"_s, u"Alpha"_s);
        _world->repos().buildings.buildings << existing;
        _world->show();
        auto task = AddEditBuildingDialog::show(
            _world->window.get(), _world->context(), u"PROP_A"_s, existing);
        auto *dialog = openDialog<AddEditBuildingDialog>(_world->window.get());
        auto *floors = child<AppTextField>(dialog, "buildingFloorsField");
        QCOMPARE(floors->text(), QString::number(stored));
        if (!typed.isNull())
            floors->setText(typed);
        // A blank building number on an edit keeps the stored "A", as the last checks show.
        child<AppTextField>(dialog, "buildingNumberField")->setText(u" "_s);
        dialog->submit();
        runSync(std::move(task));
        const Building row = _world->repos().buildings.buildings.first();
        QCOMPARE(row.totalFloors, saved);
        QCOMPARE(row.buildingNumber, u"A"_s);
        QCOMPARE(_world->notices.lastMessage(), u"Building updated."_s);
    }

    void newBuildingStartsAtOneFloorAndNeedsAName()
    {
        _world->show();
        auto task
            = AddEditBuildingDialog::show(_world->window.get(), _world->context(), u"PROP_A"_s);
        auto *dialog = openDialog<AddEditBuildingDialog>(_world->window.get());
        QCOMPARE(child<AppTextField>(dialog, "buildingFloorsField")->text(), u"1"_s);
        QCOMPARE(TestSupport::unmarkedRequiredFields(dialog), QStringList());
        // The field starts at "1", so it has to be blanked to show that floors are required too.
        // This differs from the edit rows with unreadable text, which are saved as 1 instead of
        // being refused.
        child<AppTextField>(dialog, "buildingFloorsField")->setText(u" "_s);
        dialog->submit();
        QCOMPARE(child<AppTextField>(dialog, "buildingNameField")->errorText(),
            u"This field is required"_s);
        QCOMPARE(child<AppTextField>(dialog, "buildingFloorsField")->errorText(),
            u"This field is required"_s);
        // The same dialog is used again after the refusal, so a failed submit must leave it open
        // and able to save.
        child<AppTextField>(dialog, "buildingNameField")->setText(u" Tower 1 "_s);
        child<AppTextField>(dialog, "buildingFloorsField")->setText(u"9"_s);
        dialog->submit();
        runSync(std::move(task));
        QCOMPARE(_world->repos().buildings.buildings.size(), 1);
        QCOMPARE(_world->repos().buildings.buildings.first().name, u"Tower 1"_s);
        QCOMPARE(_world->repos().buildings.buildings.first().propertyId, u"PROP_A"_s);
        QCOMPARE(_world->notices.lastMessage(), u"Building / Block added."_s);
    }

    // The header's figures, the tab counts and the rows; units of other properties are left
    // out even when they name the same building.
    void detailShowsTheFiguresOfItsProperty()
    {
        // Beta owns B-1, B-2 and B-3, whose rents of 10000, 12000 and 8000 add up to 30000. A-1
        // belongs to Alpha and has a rent of 99999, so counting it by mistake would show at once
        // in the total.
        auto &repos = _world->repos();
        repos.properties.properties << makeProperty(u"PROP_A"_s, u"Alpha"_s)
                                    << makeProperty(u"PROP_B"_s, u"Beta"_s);
        repos.buildings.buildings << makeBuilding(u"BLD_1"_s, u"PROP_B"_s, u"Block A"_s, 5);
        Unit a = makeUnit(u"U1"_s, u"PROP_B"_s, u"B-1"_s, 10000, UnitStatus::occupied);
        Unit b = makeUnit(u"U2"_s, u"PROP_B"_s, u"B-2"_s, 12000);
        Unit c = makeUnit(u"U3"_s, u"PROP_B"_s, u"B-3"_s, 8000);
        Unit other = makeUnit(u"U4"_s, u"PROP_A"_s, u"A-1"_s, 99999);
        // B-3 gets no building and A-1 names Beta's building. Block A must therefore show 2 units:
        // three would mean that A-1 was counted through its building id.
        a.buildingId = b.buildingId = other.buildingId = u"BLD_1"_s;
        for (const Unit &u : { a, b, c, other })
            repos.units.add(u);
        _world->show();
        // The detail screen is opened on loaded data, so the figures can be compared at once
        // without polling.
        QTRY_VERIFY(!_world->context().model<PropertyViewModel>().isLoading());
        auto *screen
            = PropertyDetailScreen::open(_world->window.get(), _world->context(), u"PROP_B"_s);
        QCOMPARE(screen->title(), u"Beta"_s);
        auto *units = child<FigureItem>(screen, "totalUnitsFigure");
        QCOMPARE(units->valueText(), u"3"_s);
        QCOMPARE(units->subtitle(), u"1 Occupied"_s);
        // The sum is compared exactly; QCOMPARE would allow a small difference between doubles.
        QVERIFY(child<CurrencyDisplay>(screen, "totalRentAmount")->amount() == 30000.0);
        QCOMPARE(child<FigureItem>(screen, "totalRentFigure")->subtitle(), u"per month"_s);
        QCOMPARE(screen->tabBar()->tabText(0), u"Rentable Units (3)"_s);
        QCOMPARE(screen->tabBar()->tabText(1), u"Buildings / Blocks (1)"_s);
        QCOMPARE(screen->findChildren<QWidget *>(u"propertyUnitRow"_s).size(), 3);
        QCOMPARE(child<ThemedLabel>(screen, "buildingRowSubtitle")->text(),
            u"5 Floors \u2022 2 Units Assigned"_s);
        screen->goBack();
    }

    void detailOfAPropertyWithoutBuildingsShowsItsEmptyState()
    {
        _world->repos().properties.properties << makeProperty(u"PROP_A"_s, u"Alpha"_s);
        _world->show();
        QTRY_VERIFY(!_world->context().model<PropertyViewModel>().isLoading());
        auto *screen
            = PropertyDetailScreen::open(_world->window.get(), _world->context(), u"PROP_A"_s);
        QCOMPARE(screen->tabBar()->tabText(1), u"Buildings / Blocks (0)"_s);
        // Both tabs are checked without switching between them, since the lookup also finds
        // widgets on a tab that is not in front.
        QVERIFY(texts(child<EmptyState>(screen, "buildingsEmptyState"))
                    .contains(u"No separate buildings"_s));
        QVERIFY(
            texts(child<EmptyState>(screen, "unitsEmptyState")).contains(u"No units added yet"_s));
        screen->goBack();
    }

    // An unknown id, or a property deleted while shown, gives the notice with the way back,
    // never another property.
    void detailOfAMissingPropertySaysSo()
    {
        _world->repos().properties.properties << makeProperty(u"PROP_A"_s, u"Alpha"_s)
                                              << makeProperty(u"PROP_B"_s, u"Beta"_s);
        _world->show();
        QTRY_VERIFY(!_world->context().model<PropertyViewModel>().isLoading());
        // The QPointer lets the test see the screen being deleted after the back button is
        // clicked.
        QPointer<PropertyDetailScreen> unknown
            = PropertyDetailScreen::open(_world->window.get(), _world->context(), u"PROP_GONE"_s);
        QCOMPARE(unknown->shownProperty(), std::nullopt);
        QCOMPARE(child<ThemedLabel>(unknown, "missingText")->text(),
            u"This property is no longer available."_s);
        QTest::mouseClick(child<QAbstractButton>(unknown, "missingBackButton"), Qt::LeftButton);
        // Going back destroys the screen, but not necessarily within the click, so this is polled.
        QTRY_VERIFY(!unknown);

        auto *shown
            = PropertyDetailScreen::open(_world->window.get(), _world->context(), u"PROP_B"_s);
        QCOMPARE(shown->shownProperty()->name, u"Beta"_s);
        // Beta was added last, so this removes the property on show and leaves Alpha, which the
        // screen must not fall back to.
        _world->repos().properties.properties.removeLast();
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        QTRY_VERIFY(shown->findChild<QWidget *>(u"propertyMissing"_s));
        QCOMPARE(shown->shownProperty(), std::nullopt);

        // A second reload, now with no properties at all, must leave the message in place.
        _world->repos().properties.properties.clear();
        runSync(_world->context().model<PropertyViewModel>().loadAllData());
        QVERIFY(shown->findChild<QWidget *>(u"propertyMissing"_s));
        shown->goBack();
    }

    void detailFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // The change lies between 599 and 600: narrow below 600, wide from 600 on.
        QTest::newRow("500") << 500 << true;
        QTest::newRow("599") << 599 << true;
        QTest::newRow("600") << 600 << false;
        QTest::newRow("1400") << 1400 << false;
    }
    void detailFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        _world->repos().properties.properties << makeProperty(u"PROP_A"_s, u"Alpha"_s);
        _world->repos().units.add(makeUnit(u"U1"_s, u"PROP_A"_s, u"A-1"_s));
        _world->show();
        QTRY_VERIFY(!_world->context().model<PropertyViewModel>().isLoading());
        auto *screen
            = PropertyDetailScreen::open(_world->window.get(), _world->context(), u"PROP_A"_s);
        // The width is set after the screen has opened, so this tests the switch on a live screen
        // and not only the first layout.
        _world->window->resize(width, 760);
        QTRY_COMPARE(screen->isNarrow(), narrow);
        // Narrow: the rent stands under the subtitle; wide: beside it at the right. The rows are
        // made again on a change of width, so they are looked up each time.
        const auto rentUnderSubtitle = [screen] {
            QWidget *row = child<QWidget>(screen, "propertyUnitRow");
            const QWidget *subtitle = child<QWidget>(row, "unitRowSubtitle");
            const QWidget *rent = child<QWidget>(row, "unitRowRent");
            // Both positions are mapped to the row, because the labels may sit in different inner
            // containers where their own y values cannot be compared.
            return rent->mapTo(row, QPoint()).y() > subtitle->mapTo(row, QPoint()).y();
        };
        // The macro calls the lambda again on each try, so it measures the current row until the
        // new layout has settled.
        QTRY_COMPARE(rentUnderSubtitle(), narrow);
        screen->goBack();
    }
};

TOLVEX_TEST_MAIN(TestPropertyScreens)
#include "tst_property_screens.moc"
