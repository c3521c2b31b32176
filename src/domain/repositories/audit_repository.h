#pragma once

#include "domain/entities/audit_record.h"
#include "domain/repositories/unit_of_work.h"

#include <qcoro/qcorotask.h>

// Local log of actions; never queued for sync.
class AuditRepository
{
public:
    virtual ~AuditRepository() = default;

    virtual QCoro::Task<void> recordAudit(AuditRecord record) = 0;
    // The same inside a unit of work (see UnitOfWork).
    virtual void recordAudit(WriteScope &scope, const AuditRecord &record) = 0;
};
