#pragma once

#include <QString>
#include <optional>

struct Bill;
struct Building;
struct CustomService;
struct Payment;
struct Property;
struct Tenant;
struct TenancyAgreement;
struct Unit;

// The longest text each kind of field takes, in characters. Forms show the limit when a text
// goes over it and the view models refuse such a record; a record pulled from the server with a
// longer text is not stored.
namespace TextLimits {

constexpr int name = 100; // property, building, tenant, service and contact names
constexpr int code = 30; // unit and block numbers, identity document numbers, PIN codes
constexpr int reference = 60; // payment references
constexpr int place = 80; // city, state, landmark, occupation
constexpr int address = 250;
constexpr int contact = 120; // e-mail addresses and phone numbers
constexpr int notes = 2000; // notes and descriptions
constexpr int terms = 10000; // an agreement's terms and conditions

// "Too long: at most 100 characters (10000 entered)." when `text` exceeds `limit`.
std::optional<QString> check(const QString &text, int limit);
std::optional<QString> check(const std::optional<QString> &text, int limit);

// Throw a ValidationFailure naming the first field that is too long.
void require(const Property &property);
void require(const Building &building);
void require(const Unit &unit);
void require(const Tenant &tenant);
void require(const TenancyAgreement &agreement);
void require(const CustomService &service);
void require(const Payment &payment);
void require(const Bill &bill);

} // namespace TextLimits
