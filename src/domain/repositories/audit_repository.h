#pragma once

#include "domain/entities/audit_record.h"

#include <qcoro/qcorotask.h>

// Local log of actions; never queued for sync.
class AuditRepository
{
public:
    virtual ~AuditRepository() = default;

    virtual QCoro::Task<void> recordAudit(AuditRecord record) = 0;
};
