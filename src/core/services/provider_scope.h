#pragma once

// The view models published under one screen context, as the reload after a sign-in or a pull
// reaches them. The screen tree implements it; models that do not exist yet are skipped.
class ProviderScope
{
public:
    enum class Model { property, tenant, agreement, billing, dashboard, service };

    virtual ~ProviderScope() = default;

    // Starts the model's load (loadAllData, loadTenants, loadAgreements, loadBillingData,
    // refreshDashboard, loadServices) without waiting for it. False when the scope has no such
    // model; throws when the model cannot be read or its load cannot be started.
    virtual bool startReload(Model model) = 0;
};
