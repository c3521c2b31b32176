/*
 * Declares the SQLite audit store, which writes on its own or within a WriteScope.
 */
#pragma once

#include "domain/repositories/audit_repository.h"

class SqliteAuditRepository final : public AuditRepository
{
public:
    QCoro::Task<void> recordAudit(AuditRecord record) override;
    void recordAudit(WriteScope &scope, const AuditRecord &record) override;
};
