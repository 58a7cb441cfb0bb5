#pragma once

#include <QString>

class QSqlError;

// Why the store refused or failed something: a kind that code can act on, and what the words
// for the person at the screen need (the file, base or table it concerns, and a detail). The
// words themselves are made in one place, message().
struct StoreError
{
    enum class Kind {
        // A write that lost to another terminal.
        changedByOther, // the item (subject "dishes": the dish) is no longer at the version it
                        // was read at
        orderDelivered, // the order was delivered meanwhile
        orderCancelled, // the order was cancelled meanwhile
        orderMissing,   // there is no such order (or it is in no known state)
        transferClosed, // the transfer was received or undone meanwhile (or there is none)
        periodClosed,   // another terminal closed the branch's period meanwhile
        countApplied,   // the physical count was applied meanwhile (or there is none)
        countDiscarded, // the physical count was discarded meanwhile
        purchaseOrderClosed,  // the purchase order was received whole or cancelled (or there is none)
        purchaseOrderChanged, // the purchase order is no longer at the version it was read at

        // Refused before anything was written.
        notPermitted,  // the change is an administrator's, and the caller is not one
        invalidChange, // what a product was to become cannot be (an empty name, a minimum
                       // above the maximum, a unit changed over stock without a conversion…;
                       // subject "dishes": what a dish was to become)
        invalidQuantity, // a quantity used, wasted or taken back that is not above 0, not a
                         // finite figure, or that would take a running total past the largest
        missingReason,   // a waste without its reason
        otherBranch,     // the product is of the other branch than the one signed in at
        retiredProduct,  // the product was retired
        notReversible,   // the movement is of a kind that is not undone (a count, a delivery…)
        alreadyReversed, // the movement was undone already
        supplierExists,  // a supplier of that name is kept already
        overReceived,    // a delivery takes more than is still to arrive on its purchase order
        // Staff accounts.
        accountExists,  // an account of that name is there already
        accountMissing, // there is no account of that name
        ownAccount,     // nobody deactivates or demotes themselves
        lastAdmin,      // the change would leave a branch without an active admin (subject: its label)

        // The server.
        notConnected,   // the server is known to be away: nothing was tried
        connectionLost, // a statement found the connection gone (detail: the driver's words)
        notAnswering,   // the server took no answer within the bound: the write's fate is read later
        cannotConnect,  // the server could not be reached (detail: the driver's words)
        missingDriver,  // Qt's driver is not installed (subject: the engine; detail: the package)

        // The disk and the file.
        noFileGiven,     // an empty location
        notARegularFile, // a folder, a pipe, a device… (subject: the path)
        emptyFile,       // an existing file of 0 bytes: perhaps a store cut short (subject: the path)
        brokenLink,      // a symbolic link to nothing (subject: the path)
        linkLoop,        // symbolic links that lead back to themselves (subject: the path)
        heldByAnother,   // another window of this program has the file (subject: the path)
        fileGone,        // the file was removed or replaced under the program (subject: the path)
        folderMissing,
        invalidPath, // a part of the path is not a folder
        noPermission,
        readOnlyDisk,
        readOnlyFile,
        diskFull,
        ioError,
        locked,  // another program holds the file's lock
        corrupt, // damaged, or not a database at all
        cannotOpen,
        cannotWrite, // the file cannot take this program's journal (subject: the store)

        // Whose data, and of which schema.
        notADataFile,  // not even its tables can be read (subject: the store; detail: why)
        foreignData,   // another program's data (subject: the store)
        newerSchema,   // written by a newer version (subject: the store; detail: its schema)
        incompleteSchema, // a table of the schema is missing (subject: the store; detail: the table)
        walDropped,       // the write-ahead log beside the file was cut short or damaged, and its
                          // last writes left out (subject: the store): a notice, not a refusal
        upgradeFailed, // a schema step failed (subject: the store; detail: why, in words)
        badRow,        // a value the records cannot hold (subject: the table)

        // A server's address.
        badAddress,
        passwordInAddress,
        unknownAddressSetting, // detail: the setting
        badAddressSetting,     // detail: the setting
        badAddressPort,
        addressWithoutBase,

        // Anything else, in the operating system's or the database's own words (detail).
        system,
        database,
    };

    Kind kind = Kind::database;
    QString subject;
    QString detail;

    // What a failed statement or connection reports.
    [[nodiscard]] static StoreError fromSql(const QSqlError &error);
    // What a failed system call reports (an errno value).
    [[nodiscard]] static StoreError fromErrno(int code);
    // A failure that wraps another (its words become this one's detail).
    [[nodiscard]] static StoreError wrapping(Kind kind, const QString &subject, const StoreError &cause);

    // The words the person at the screen reads.
    [[nodiscard]] QString message() const;
};
