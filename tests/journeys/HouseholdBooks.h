#pragma once

// What the household journeys leave in the stored file, whichever way the person put it in.

#include "journeys/JourneyHarness.h"

namespace journey {

// The household put in through the menus and sheets: Checking (1000 to start) and Savings; in Checking the salary
// deposit of 2500.00 (Employer, Wages), check 101 to the Grocer for 47.50 (Food) and a transfer of 200.00 to Savings
// ("Rainy day"), all dated today; Checking shown with its drawer open.
void makeHouseholdBooks(Journey& j, const QString& document = QStringLiteral("Household"));

// Checking (1000 to start) and Savings; in Checking the salary deposit of 2500.00 (Employer, Wages), check 101 to the
// Grocer for 47.50 (Food; changed from 45.50) and a transfer of 200.00 to Savings ("Rainy day"), all dated today; the
// second grocer debit removed. Balances 3252.50 and 200.00.
void expectHouseholdBooks(const Database& db);

} // namespace journey
