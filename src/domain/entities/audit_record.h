#pragma once

#include "core/constants/domain_enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A local log entry of an action (table "audit_records"); written only, never synchronised.
struct AuditRecord
{
    QString id {};
    QString userId {};
    AuditAction action = AuditAction::create;
    QString entityName {};
    QString entityId {};
    std::optional<QString> oldValue {};
    std::optional<QString> newValue {};
    QString description {};
    QDateTime timestamp {};

    QVariantMap toMap() const;

    static const QStringList &columns();
};
