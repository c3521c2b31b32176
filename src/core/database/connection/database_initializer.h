#pragma once

// Readies the SQLite engine and the worker thread that owns every connection. Cheap and safe to
// call any number of times; it runs at the start of every open.
class DatabaseInitializer
{
public:
    DatabaseInitializer() = delete;
    static void ensureInitialized();
};
