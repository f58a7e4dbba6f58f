// mvbench_generate: writes a program directory's data files (Memvora.mdb and MVSYSTEM.MDW)
// made the way the programs make them, and fills the data base with a large, varied and
// reproducible address book for the benchmarks.
//
//   mvbench_generate OUTDIR N [--today YYYY-MM-DD] [--force]
//
// N people, two occasions each, N/2 to-do entries around today. The same N and today always
// give the same file contents. The rows go in through the SQLite C API in one transaction with
// prepared statements: the engine's record sets are what is being measured, not what fills it.

#include "core/engine/Clock.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileMaintenance.h"
#include "core/engine/Workspace.h"
#include "core/schema/DeliveredSchema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

// splitmix64: tiny, fast and the same on every platform and standard library, unlike the
// distributions of <random>.
class Rng {
public:
    // The whole sequence follows from the seed alone, so two generators built with the same seed
    // hand out the same numbers in the same order.
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // Advances the state by a fixed step and scrambles it with shifts and multiplications. The
    // state changes only here, so every helper below costs at least one call of next.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Scales the top 32 bits into [0, n) with a multiply and a shift instead of a modulo. For
    // example, top bits 0x80000000 and n = 10 give (0x80000000 * 10) >> 32 = 5. n = 0 gives 0.
    int below(int n) { return int(((next() >> 32) * std::uint64_t(n)) >> 32); }
    // Both ends are included: between(1, 3) is 1 + below(3), so 1, 2 or 3.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True in p cases out of 100: percent(85) holds when below(100) gives 0 to 84. Each call uses
    // one draw whether it holds or not.
    bool percent(int p) { return below(100) < p; }
    // N comes from the array's type, so this takes only real arrays such as the tables below,
    // never a pointer. Each element is equally likely.
    template<typename T, std::size_t N> const T &pick(const T (&items)[N]) { return items[below(int(N))]; }

private:
    std::uint64_t m_state;
};

// Names are UTF-8 in the source and are read with fromUtf8. The accented and hyphenated ones go
// through mailPart when an e-mail address is built from them.
const char *const firstNames[] = {
    "James",      "Mary",     "John",        "Patricia",  "Robert",    "Jennifer",  "Michael",   "Linda",    "William",
    "Elizabeth",  "David",    "Barbara",     "Richard",   "Susan",     "Joseph",    "Jessica",   "Thomas",   "Sarah",
    "Charles",    "Karen",    "Christopher", "Nancy",     "Daniel",    "Lisa",      "Matthew",   "Betty",    "Anthony",
    "Margaret",   "Mark",     "Sandra",      "Donald",    "Ashley",    "Steven",    "Kimberly",  "Paul",     "Emily",
    "Andrew",     "Donna",    "Joshua",      "Michelle",  "Kenneth",   "Dorothy",   "Kevin",     "Carol",    "Brian",
    "Amanda",     "George",   "Melissa",     "Timothy",   "Deborah",   "Ronald",    "Stephanie", "Edward",   "Rebecca",
    "Jason",      "Sharon",   "Jeffrey",     "Laura",     "Ryan",      "Cynthia",   "Jacob",     "Kathleen", "Gary",
    "Amy",        "Nicholas", "Angela",      "Eric",      "Shirley",   "Jonathan",  "Anna",      "Stephen",  "Brenda",
    "Larry",      "Pamela",   "Justin",      "Emma",      "Scott",     "Nicole",    "Brandon",   "Helen",    "Benjamin",
    "Samantha",   "Samuel",   "Katherine",   "Gregory",   "Christine", "Alexander", "Debra",     "Frank",    "Rachel",
    "Patrick",    "Carolyn",  "Raymond",     "Janet",     "Jack",      "Catherine", "Dennis",    "Maria",    "Jerry",
    "Heather",    "Tyler",    "Diane",       "Aaron",     "Ruth",      "Jose",      "Julie",     "Adam",     "Olivia",
    "Nathan",     "Joyce",    "Henry",       "Virginia",  "Douglas",   "Victoria",  "Zachary",   "Kelly",    "Peter",
    "Lauren",     "Kyle",     "Christina",   "Ethan",     "Joan",      "Walter",    "Evelyn",    "Noah",     "Judith",
    "Jeremy",     "Megan",    "Christian",   "Andrea",    "Keith",     "Cheryl",    "Roger",     "Hannah",   "Terry",
    "Jacqueline", "Gerald",   "Martha",      "Harold",    "Gloria",    "Sean",      "Teresa",    "Austin",   "Ann",
    "Carl",       "Sara",     "Arthur",      "Madison",   "Lawrence",  "Frances",   "Dylan",     "Kathryn",  "Jesse",
    "Janice",     "Jordan",   "Jean",        "Bryan",     "Abigail",   "Billy",     "Alice",     "Joe",      "Judy",
    "Bruce",      "Sophia",   "Gabriel",     "Grace",     "Logan",     "Denise",    "Albert",    "Amber",    "Willie",
    "Doris",      "Alan",     "Marilyn",     "Juan",      "Danielle",  "Wayne",     "Beverly",   "Elijah",   "Isabella",
    "Randy",      "Theresa",  "Roy",         "Diana",     "Vincent",   "Natalie",   "Ralph",     "Brittany", "Eugene",
    "Charlotte",  "Russell",  "Marie",       "Bobby",     "Kayla",     "Mason",     "Alexis",    "Philip",   "Lori",
    "Louis",      "Ava",      "Liam",        "Chloe",     "Oliver",    "Mia",       "Lucas",     "Harper",   "Leo",
    "Ella",       "Oscar",    "Ruby",        "Hugo",      "Isla",      "Finn",      "Freya",     "Rory",     "Poppy",
    "Callum",     "Ivy",      "Angus",       "Niamh",     "Connor",    "Siobhan",   "Declan",    "Aoife",    "Ciaran",
    "Saoirse",    "Eamon",    "Orla",        "Cormac",    "Maeve",     "Lukas",     "Lena",      "Jonas",    "Mila",
    "Felix",      "Hanna",    "Matthias",    "Katrin",    "Stefan",    "Ingrid",    "Jürgen",    "Jörg",     "Björn",
    "Søren",      "Anders",   "Astrid",      "Henrik",    "Sigrid",    "Lars",      "Annika",    "José",     "María",
    "Luis",       "Carmen",   "Miguel",      "Lucía",     "Javier",    "Elena",     "Diego",     "Sofía",    "Pierre",
    "Chloé",      "Étienne",  "Amélie",      "François",  "Élodie",    "Mathieu",   "Camille",   "Julien",   "Zoë",
    "Marco",      "Giulia",   "Luca",        "Francesca", "Matteo",    "Chiara",    "Giovanni",  "Alessia",  "Paolo",
    "Valentina",  "Hiroshi",  "Yuki",        "Kenji",     "Aiko",      "Wei",       "Mei",       "Jun",      "Lian",
    "Min-jun",    "Seo-yeon", "Raj",         "Priya",     "Arjun",     "Ananya",    "Vikram",    "Deepa",    "Omar",
    "Fatima",     "Ahmed",    "Layla",       "Kwame",     "Ama",       "Tunde",     "Chiamaka",  "Sipho",    "Thandiwe",
    "Mateus",     "Beatriz",  "Thiago",      "Larissa",
};

// About one name in ten contains "son", as in a real English-speaking address book.
const char *const lastNames[] = {
    "Smith",      "Johnson",  "Williams",    "Brown",    "Jones",     "Garcia",     "Miller",    "Davis",
    "Rodriguez",  "Martinez", "Hernandez",   "Lopez",    "Gonzalez",  "Wilson",     "Anderson",  "Thomas",
    "Taylor",     "Moore",    "Jackson",     "Martin",   "Lee",       "Perez",      "Thompson",  "White",
    "Harris",     "Sanchez",  "Clark",       "Ramirez",  "Lewis",     "Robinson",   "Walker",    "Young",
    "Allen",      "King",     "Wright",      "Scott",    "Torres",    "Nguyen",     "Hill",      "Flores",
    "Green",      "Adams",    "Nelson",      "Baker",    "Hall",      "Rivera",     "Campbell",  "Mitchell",
    "Carter",     "Roberts",  "Gomez",       "Phillips", "Evans",     "Turner",     "Diaz",      "Parker",
    "Cruz",       "Edwards",  "Collins",     "Reyes",    "Stewart",   "Morris",     "Morales",   "Murphy",
    "Cook",       "Rogers",   "Gutierrez",   "Ortiz",    "Morgan",    "Cooper",     "Peterson",  "Bailey",
    "Reed",       "Kelly",    "Howard",      "Ramos",    "Kim",       "Cox",        "Ward",      "Richardson",
    "Watson",     "Brooks",   "Chavez",      "Wood",     "James",     "Bennett",    "Gray",      "Mendoza",
    "Ruiz",       "Hughes",   "Price",       "Alvarez",  "Castillo",  "Sanders",    "Patel",     "Myers",
    "Long",       "Ross",     "Foster",      "Jimenez",  "Powell",    "Jenkins",    "Perry",     "Russell",
    "Sullivan",   "Bell",     "Coleman",     "Butler",   "Henderson", "Barnes",     "Gonzales",  "Fisher",
    "Vasquez",    "Simmons",  "Romero",      "Jordan",   "Patterson", "Alexander",  "Hamilton",  "Graham",
    "Reynolds",   "Griffin",  "Wallace",     "Moreno",   "West",      "Cole",       "Hayes",     "Bryant",
    "Herrera",    "Gibson",   "Ellis",       "Tran",     "Medina",    "Aguilar",    "Stevens",   "Murray",
    "Ford",       "Castro",   "Marshall",    "Owens",    "Harrison",  "Fernandez",  "McDonald",  "Woods",
    "Washington", "Kennedy",  "Wells",       "Vargas",   "Henry",     "Chen",       "Freeman",   "Webb",
    "Tucker",     "Guzman",   "Burns",       "Crawford", "Olson",     "Simpson",    "Porter",    "Hunter",
    "Gordon",     "Mendez",   "Silva",       "Shaw",     "Snyder",    "Mason",      "Dixon",     "Munoz",
    "Hunt",       "Hicks",    "Holmes",      "Palmer",   "Wagner",    "Black",      "Robertson", "Boyd",
    "Rose",       "Stone",    "Salazar",     "Fox",      "Warren",    "Mills",      "Meyer",     "Rice",
    "Schmidt",    "Garza",    "Daniels",     "Ferguson", "Nichols",   "Stephens",   "Soto",      "Weaver",
    "Ryan",       "Gardner",  "Payne",       "Grant",    "Dunn",      "Kelley",     "Spencer",   "Hawkins",
    "Arnold",     "Pierce",   "Vazquez",     "Hansen",   "Peters",    "Santos",     "Hart",      "Bradley",
    "Knight",     "Elliott",  "Cunningham",  "Duncan",   "Armstrong", "Hudson",     "Carroll",   "Lane",
    "Riley",      "Andrews",  "Alvarado",    "Ray",      "Delgado",   "Berry",      "Perkins",   "Hoffman",
    "Johnston",   "Matthews", "Pena",        "Richards", "Willis",    "Carpenter",  "Lawrence",  "Sandoval",
    "Guerrero",   "George",   "Chapman",     "Rios",     "Estrada",   "Ortega",     "Watkins",   "Greene",
    "Nunez",      "Wheeler",  "Valdez",      "Harper",   "Burke",     "Larson",     "Santiago",  "Maldonado",
    "Morrison",   "Franklin", "Carlson",     "Austin",   "Dominguez", "Carr",       "Lawson",    "Jacobs",
    "O'Brien",    "O'Connor", "O'Neill",     "McCarthy", "Dawson",    "Davidson",   "Emerson",   "Jefferson",
    "Hutchinson", "Dickson",  "Gustafsson",  "Nilsson",  "Svensson",  "Karlsson",   "Müller",    "Schneider",
    "Fischer",    "Weber",    "Becker",      "Schäfer",  "Köhler",    "Zimmermann", "Hoffmann",  "Krüger",
    "Dubois",     "Lefèvre",  "Moreau",      "Girard",   "Bonnet",    "Rossi",      "Russo",     "Ferrari",
    "Esposito",   "Bianchi",  "García-Luna", "Núñez",    "Peña",      "Ibáñez",     "de Jong",   "van der Berg",
    "van Dijk",   "Jansen",   "de Vries",    "Bakker",   "Tanaka",    "Suzuki",     "Watanabe",  "Yamamoto",
    "Wang",       "Li",       "Zhang",       "Liu",      "Park",      "Choi",       "Singh",     "Kumar",
    "Sharma",     "Gupta",    "Khan",        "Hassan",   "Okafor",    "Mensah",     "Nkosi",     "Adeyemi",
};

// Stored as NickName for about 15 percent of people.
const char *const nickNames[] = {"Buddy", "Sunny", "Ace", "Doc", "Red",  "Skip",  "Sis",   "Bud",    "Chip",  "Bee",
                                 "Jay",   "Kit",   "Max", "Sam", "Lulu", "Tiger", "Bunny", "Junior", "Scout", "Pip"};
// Combined with a house number and a street kind into lines such as "12 Maple Street", which are
// cut to 30 characters before binding.
const char *const streetNames[] = {
    "Maple",    "Oak",      "Pine",       "Cedar",   "Elm",       "Willow",   "Birch",    "Chestnut", "Walnut",
    "Spruce",   "Lake",     "Hill",       "Park",    "River",     "Meadow",   "Forest",   "Spring",   "Sunset",
    "Highland", "Valley",   "Washington", "Lincoln", "Jefferson", "Madison",  "Franklin", "Church",   "Main",
    "Market",   "Mill",     "Bridge",     "Station", "School",    "Victoria", "King",     "Queen",    "Albert",
    "George",   "High",     "Green",      "Orchard", "Harbour",   "Beacon",   "Cherry",   "Laurel",   "Magnolia",
    "Poplar",   "Sycamore", "Hawthorn",   "Juniper", "Aspen",     "Canal",    "Garden",   "Castle",   "Abbey",
    "Mount",    "Prospect", "Grove",      "Ridge",   "Fairview",  "Woodland",
};
const char *const streetKinds[] = {"Street", "Avenue", "Road", "Lane",    "Drive",
                                   "Court",  "Place",  "Way",  "Terrace", "Close"};
// The %1 takes a number from 1 to 40, giving for example "Unit 7". About 15 percent of people get
// a second address line.
const char *const secondLines[] = {"Apt %1", "Suite %1", "Unit %1", "Flat %1", "Floor %1", "Building %1"};

// '9' is a digit and 'A' a letter in the postal and phone patterns.
struct Country {
    const char *name;
    // Pattern for PostalCode: "A9A 9A9" gives a capital letter, digit, letter, space, digit,
    // letter, digit.
    const char *postal;
    const char *phone; // '#' is the city's area code
    // Pattern for mobile and car phones. Only the United States and Canada patterns contain '#'
    // here, so the others use no area code for mobiles.
    const char *mobile;
};
// A Country is shared by all its cities through City::country, so one city pick fixes a person's
// region, postal format, phone formats and country name together.
const Country usa {"United States", "99999", "(#) 999-9999", "(#) 999-9999"};
const Country canada {"Canada", "A9A 9A9", "(#) 999-9999", "(#) 999-9999"};
const Country uk {"United Kingdom", "AA9 9AA", "0# 999 9999", "07999 999999"};
const Country ireland {"Ireland", "A99 A9A9", "+353 # 999 9999", "+353 89 999 9999"};
const Country australia {"Australia", "9999", "(0#) 9999 9999", "04 9999 9999"};
const Country germany {"Germany", "99999", "+49 # 999999", "+49 170 9999999"};
const Country netherlands {"Netherlands", "9999 AA", "+31 # 999 9999", "+31 6 99999999"};

struct City {
    const char *name;
    const char *region;
    // Points at one of the Country constants above, which live for the whole program.
    const Country *country;
    // Inserted verbatim wherever a phone pattern has '#': area "212" and "(#) 999-9999" give
    // "(212) " followed by three random digits, a dash and four more.
    const char *area;
};
// Each entry is equally likely, so a country's share of the address book follows how many cities
// it has here. A city name may repeat (Portland) with a different region.
const City cities[] = {
    {"New York", "NY", &usa, "212"},
    {"Brooklyn", "NY", &usa, "718"},
    {"Buffalo", "NY", &usa, "716"},
    {"Albany", "NY", &usa, "518"},
    {"Los Angeles", "CA", &usa, "213"},
    {"San Francisco", "CA", &usa, "415"},
    {"San Diego", "CA", &usa, "619"},
    {"Sacramento", "CA", &usa, "916"},
    {"Oakland", "CA", &usa, "510"},
    {"Chicago", "IL", &usa, "312"},
    {"Springfield", "IL", &usa, "217"},
    {"Houston", "TX", &usa, "713"},
    {"Dallas", "TX", &usa, "214"},
    {"Austin", "TX", &usa, "512"},
    {"San Antonio", "TX", &usa, "210"},
    {"Phoenix", "AZ", &usa, "602"},
    {"Tucson", "AZ", &usa, "520"},
    {"Philadelphia", "PA", &usa, "215"},
    {"Pittsburgh", "PA", &usa, "412"},
    {"Seattle", "WA", &usa, "206"},
    {"Spokane", "WA", &usa, "509"},
    {"Portland", "OR", &usa, "503"},
    {"Denver", "CO", &usa, "303"},
    {"Boulder", "CO", &usa, "720"},
    {"Boston", "MA", &usa, "617"},
    {"Worcester", "MA", &usa, "508"},
    {"Atlanta", "GA", &usa, "404"},
    {"Savannah", "GA", &usa, "912"},
    {"Miami", "FL", &usa, "305"},
    {"Orlando", "FL", &usa, "407"},
    {"Tampa", "FL", &usa, "813"},
    {"Nashville", "TN", &usa, "615"},
    {"Memphis", "TN", &usa, "901"},
    {"Detroit", "MI", &usa, "313"},
    {"Ann Arbor", "MI", &usa, "734"},
    {"Minneapolis", "MN", &usa, "612"},
    {"St. Paul", "MN", &usa, "651"},
    {"Milwaukee", "WI", &usa, "414"},
    {"Madison", "WI", &usa, "608"},
    {"Cleveland", "OH", &usa, "216"},
    {"Columbus", "OH", &usa, "614"},
    {"Cincinnati", "OH", &usa, "513"},
    {"Indianapolis", "IN", &usa, "317"},
    {"St. Louis", "MO", &usa, "314"},
    {"Kansas City", "MO", &usa, "816"},
    {"New Orleans", "LA", &usa, "504"},
    {"Baltimore", "MD", &usa, "410"},
    {"Richmond", "VA", &usa, "804"},
    {"Charlotte", "NC", &usa, "704"},
    {"Raleigh", "NC", &usa, "919"},
    {"Salt Lake City", "UT", &usa, "801"},
    {"Las Vegas", "NV", &usa, "702"},
    {"Albuquerque", "NM", &usa, "505"},
    {"Omaha", "NE", &usa, "402"},
    {"Des Moines", "IA", &usa, "515"},
    {"Anchorage", "AK", &usa, "907"},
    {"Honolulu", "HI", &usa, "808"},
    {"Burlington", "VT", &usa, "802"},
    {"Portland", "ME", &usa, "207"},
    {"Hartford", "CT", &usa, "860"},
    {"Providence", "RI", &usa, "401"},
    {"Newark", "NJ", &usa, "973"},
    {"Boise", "ID", &usa, "208"},
    {"Toronto", "Ontario", &canada, "416"},
    {"Ottawa", "Ontario", &canada, "613"},
    {"Hamilton", "Ontario", &canada, "905"},
    {"Montréal", "Quebec", &canada, "514"},
    {"Québec", "Quebec", &canada, "418"},
    {"Vancouver", "British Columbia", &canada, "604"},
    {"Victoria", "British Columbia", &canada, "250"},
    {"Calgary", "Alberta", &canada, "403"},
    {"Edmonton", "Alberta", &canada, "780"},
    {"Winnipeg", "Manitoba", &canada, "204"},
    {"Halifax", "Nova Scotia", &canada, "902"},
    {"Regina", "Saskatchewan", &canada, "306"},
    {"London", "Greater London", &uk, "20"},
    {"Manchester", "Greater Manchester", &uk, "161"},
    {"Birmingham", "West Midlands", &uk, "121"},
    {"Leeds", "West Yorkshire", &uk, "113"},
    {"Bristol", "Bristol", &uk, "117"},
    {"Edinburgh", "Scotland", &uk, "131"},
    {"Glasgow", "Scotland", &uk, "141"},
    {"Cardiff", "Wales", &uk, "29"},
    {"Belfast", "Northern Ireland", &uk, "28"},
    {"Oxford", "Oxfordshire", &uk, "1865"},
    {"Cambridge", "Cambridgeshire", &uk, "1223"},
    {"York", "North Yorkshire", &uk, "1904"},
    {"Dublin", "Leinster", &ireland, "1"},
    {"Cork", "Munster", &ireland, "21"},
    {"Galway", "Connacht", &ireland, "91"},
    {"Limerick", "Munster", &ireland, "61"},
    {"Sydney", "NSW", &australia, "2"},
    {"Melbourne", "VIC", &australia, "3"},
    {"Brisbane", "QLD", &australia, "7"},
    {"Perth", "WA", &australia, "8"},
    {"Adelaide", "SA", &australia, "8"},
    {"Hobart", "TAS", &australia, "3"},
    {"Berlin", "Berlin", &germany, "30"},
    {"München", "Bayern", &germany, "89"},
    {"Hamburg", "Hamburg", &germany, "40"},
    {"Köln", "Nordrhein-Westfalen", &germany, "221"},
    {"Frankfurt am Main", "Hessen", &germany, "69"},
    {"Amsterdam", "Noord-Holland", &netherlands, "20"},
    {"Rotterdam", "Zuid-Holland", &netherlands, "10"},
    {"Utrecht", "Utrecht", &netherlands, "30"},
};

// One of these is appended after '@' to each generated e-mail address.
const char *const mailDomains[] = {"example.com",      "example.net",       "example.org",      "mail.example.com",
                                   "post.example.net", "inbox.example.org", "home.example.com", "family.example.net"};
// Company and title are filled only for people who work, about 45 percent.
const char *const companies[] = {
    "Acme Widgets",
    "Northwind Traders",
    "Blue Harbor Bank",
    "Greenfield Farms",
    "Summit Engineering",
    "Riverside Clinic",
    "Lakeview School District",
    "Pioneer Insurance",
    "Redwood Software",
    "Atlas Logistics",
    "Bright Smile Dental",
    "City Hospital",
    "Harbor Freight Lines",
    "Maple Leaf Realty",
    "Silverline Media",
    "Oakridge Law Group",
    "Sunrise Bakery",
    "Evergreen Landscaping",
    "Metro Transit",
    "Keystone Accounting",
};
const char *const titles[] = {
    "Manager",    "Engineer",   "Teacher",   "Nurse",     "Accountant",  "Director", "Sales Representative",
    "Consultant", "Designer",   "Physician", "Attorney",  "Analyst",     "Chef",     "Pharmacist",
    "Architect",  "Technician", "Librarian", "Professor", "Electrician", "Owner"};
// About 60 percent of people get a prefix, chosen without regard to their first name.
const char *const prefixes[] = {"Mr.", "Mrs.", "Ms.", "Miss", "Dr.", "Prof.", "Rev."};
// Stored in RelationShip for about 80 percent of people.
const char *const relations[] = {"Family", "Friend", "Colleague", "Neighbour",  "Business contact",
                                 "Client", "Doctor", "Classmate", "Club member"};
// Two hobbies are drawn for the 20 percent who get any. A repeated pick collapses to one.
const char *const hobbies[] = {
    "Gardening",   "Golf",         "Fishing",           "Photography",     "Chess",   "Hiking", "Knitting",
    "Cooking",     "Birdwatching", "Painting",          "Cycling",         "Sailing", "Tennis", "Reading mysteries",
    "Woodworking", "Jazz piano",   "Running marathons", "Stamp collecting"};
// One to three of these, joined with newlines, fill Notes for about 30 percent of people. Quotes
// and apostrophes go in unchanged because values are bound to parameters, not spliced into the
// SQL.
const char *const noteLines[] = {
    "Prefers a call in the evening.",
    "Met at the neighbourhood barbecue.",
    "Allergic to nuts - remember for dinner invitations.",
    "Moved here from out of state last year.",
    "Send the holiday card to the work address.",
    "Owes me a book: \"The Long Goodbye\".",
    "Likes dark chocolate and red wine.",
    "Has two dogs, Max and Bella.",
    "Vegetarian.",
    "Do not call before 9 AM.",
    "Lends tools; ask about the ladder.",
    "Old friend from college; 25-year reunion coming up.",
    "Speaks French and Spanish.",
    "Travels a lot for work; e-mail is best.",
};
// The second occasion of each person. The first is always "Birthday".
const char *const otherOccasions[] = {"Anniversary", "Wedding anniversary", "Engagement",      "Graduation", "Name day",
                                      "Memorial",    "Retirement",          "Work anniversary"};
// A note on about 20 percent of occasions.
const char *const occasionNotes[] = {"Send a card",        "Call in the morning", "Gift: a good book", "Flowers",
                                     "Dinner reservation", "Remember the cake",   "E-mail greetings"};
// Entries with %1 get a person's full name, and only those also carry that person's name and phone
// as the contact. The rest have no contact.
const char *const todoTexts[] = {
    "Call %1 about the weekend",
    "Lunch with %1",
    "Send birthday card to %1",
    "Return the drill to %1",
    "Meeting with %1",
    "Pick up %1 at the airport",
    "Dentist appointment",
    "Renew car insurance",
    "Pay the electricity bill",
    "Book flights for the summer",
    "Car service",
    "Pick up dry cleaning",
    "Parent-teacher conference",
    "Doctor's appointment",
    "Buy a present for %1",
    "Follow up with %1 on the quote",
    "Haircut",
    "Water the plants at %1's",
};
// A note on about 25 percent of to-do entries.
const char *const todoNotes[] = {"Bring the documents.",   "Confirm the day before.", "Parking behind the building.",
                                 "Ask about the invoice.", "Take the blue folder.",   "Reschedule if it rains."};

// Fills a pattern: '9' a digit, 'A' a capital letter, '#' the area code, anything else as it is.
QString fill(Rng &rng, const char *pattern, const char *area = "")
{
    QString out;
    // Each '9' and each 'A' uses one draw and '#' uses none, so a pattern consumes as many draws
    // as it has '9' and 'A' characters.
    for (const char *p = pattern; *p; ++p) {
        // Digits come from offsetting '0' by 0 to 9, and letters from offsetting 'A' by 0 to 25.
        if (*p == '9')
            out += QChar(u'0' + rng.below(10));
        else if (*p == 'A')
            out += QChar(u'A' + rng.below(26));
        else if (*p == '#')
            out += QLatin1String(area);
        else
            out += QLatin1Char(*p);
    }
    return out;
}

// The letters of a name as they can appear in an e-mail address: accents dropped, no spaces
// or apostrophes.
QString mailPart(const QString &name)
{
    QString out;
    // NFKD splits an accented letter into its base letter and a combining mark, and the non-ASCII
    // mark is dropped. "Núñez" becomes "nunez", "O'Brien" becomes "obrien", "van der Berg" becomes
    // "vanderberg", and "García-Luna" keeps its hyphen as "garcia-luna".
    for (const QChar c : name.normalized(QString::NormalizationForm_KD))
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += c.toLower();
        else if (c == QLatin1Char('-'))
            out += c;
    return out;
}

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A date in the given years, any day of the year; about one in 150 falls on 29 February.
QDate dateIn(Rng &rng, int firstYear, int lastYear)
{
    // One draw in 150 takes this branch. The year is drawn and then walked back to the nearest
    // leap year at or before it, so 1943 becomes 1940.
    if (rng.below(150) == 0) {
        int y = rng.between(firstYear, lastYear);
        while (!isLeap(y))
            --y;
        return QDate(y, 2, 29);
    }
    // Otherwise a uniform year plus a day offset from 1 January: 0 to 364, or 0 to 365 in a leap
    // year, so 29 February can come out here as well.
    const int y = rng.between(firstYear, lastYear);
    return QDate(y, 1, 1).addDays(rng.below(QDate(y, 1, 1).daysInYear()));
}

QString timeOfDay(Rng &rng)
{
    // Hours run from 7 to 19 in 24-hour form, with minutes on the quarter hour. Hour 13 with
    // below(4) = 2 prints "1:30 PM". Hour 12 stays 12 and gets PM.
    const int hour = rng.between(7, 19);
    const int minute = rng.below(4) * 15;
    return QStringLiteral("%1:%2 %3")
        .arg(hour > 12 ? hour - 12 : hour)
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

// Owns one connection, opened in the constructor and closed in the destructor. Every failing call
// becomes a std::runtime_error, which main reports.
class Sqlite {
public:
    explicit Sqlite(const QString &path)
    {
        // Without SQLITE_OPEN_CREATE the file must already exist, which is why main calls
        // createDatabase before fill.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
    }
    // Also runs during stack unwinding. SQLite rolls back a transaction still open at close, so a
    // failed fill leaves the file without its generated rows.
    ~Sqlite() { sqlite3_close_v2(m_db); }
    sqlite3 *db() const { return m_db; }
    // No callback or error buffer is passed. On failure the SQL text itself becomes the prefix of
    // the error message.
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    // Builds "what: message" from the connection's latest error, so it has to be called right
    // after the failing call, before another call replaces that message.
    [[noreturn]] void fail(const char *what) const
    {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
    }

private:
    sqlite3 *m_db = nullptr;
};

// Wraps one prepared statement that is reused row after row: bind with text and integer, then run,
// which leaves the statement ready for the next row.
class Insert {
public:
    // The statement is prepared once here and finalized in the destructor.
    Insert(Sqlite &db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db.db(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            db.fail(sql);
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    // An empty text is stored as Null, as the windows store a field left blank.
    void text(int index, const QString &value)
    {
        // Blank optional fields, such as a missing nickname, therefore end up as Null rather than
        // as an empty string.
        if (value.isEmpty()) {
            sqlite3_bind_null(m_stmt, index);
            return;
        }
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The copy is needed because utf8 is
        // destroyed when this method returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void integer(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    // Anything but SQLITE_DONE, a constraint failure included, is thrown with the connection's
    // message.
    qint64 run()
    {
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            m_db.fail("insert");
        // Reset rewinds the statement for the next row. clear_bindings sets every parameter back
        // to Null, so no value carries over from the row before.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        // The rowid of the row just inserted on this connection. fill uses a person's rowid as
        // NameID for that person's occasions.
        return sqlite3_last_insert_rowid(m_db.db());
    }

private:
    // Held by reference, so an Insert must be destroyed before its Sqlite. Declaring the
    // statements after db in fill gives that order.
    Sqlite &m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Cuts to at most size UTF-16 units: a 34-character street with size 30 keeps its first 30. Empty
// text stays empty and binds as Null.
QString fitted(QString text, int size) { return text.size() > size ? text.left(size) : text; }

struct Counts {
    // leapDays counts occasions dated 29 February. It is a part of occasions, not added to it.
    int people = 0, occasions = 0, toDos = 0, leapDays = 0;
};

// Opens the existing data base, inserts everything in one transaction and returns the counts.
// Every value comes from one generator in one fixed order, so adding, removing or reordering any
// draw changes every row after it.
Counts fill(const QString &path, int people, const QDate &today)
{
    Counts counts;
    // A constant seed: with the same people and today, the rows come out the same on every run.
    Rng rng(0x4D656D766F7261ull); // fixed: the same N and today always give the same rows
    Sqlite db(path);
    // One transaction around all inserts. It commits only at the end, so an exception before
    // COMMIT leaves none of the generated rows behind.
    db.exec("BEGIN");
    // The ?n numbers are the indexes passed to person.text and person.integer below, from 1 for
    // Prefix to 26 for IncludeInLabelsReport.
    Insert person(db,
                  "INSERT INTO TblNameAddress (Prefix, FirstName, MiddleInitial, LastName, NickName, SpouseName, "
                  "ChildrenNames, RelationShip, EmailAddress, Address1, Address2, City, State_Region, PostalCode, "
                  "Country, HomePhone, FaxNumberHome, MobilePhone, WorkPhone, FaxNumberWork, CarPhone, CompanyName, "
                  "Title, HobbiesDetails, Notes, IncludeInLabelsReport) VALUES "
                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
                  "?21, ?22, ?23, ?24, ?25, ?26)");
    // NameID is bound to the rowid that person.run returns for the owner.
    Insert occasion(db,
                    "INSERT INTO TblSpecOccDetails (NameID, DateToRemember, Occasion, Notes) VALUES (?1, ?2, ?3, ?4)");
    Insert toDo(db,
                "INSERT INTO TblToDoList (EntryDate, Description, FollowUpDate, AppointmentTime, ContactPhoneNo, "
                "ContactPerson, AdditionalNotes, Completed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");

    // Filled by index in step with the people inserted, so a to-do entry can name person who and
    // reuse that person's phone.
    QStringList fullNames;
    QStringList phones;
    fullNames.reserve(people);
    phones.reserve(people);
    for (int i = 0; i < people; ++i) {
        const QString first = QString::fromUtf8(rng.pick(firstNames));
        const QString last = QString::fromUtf8(rng.pick(lastNames));
        const City &city = rng.pick(cities);
        const Country &country = *city.country;

        QString email;
        if (rng.percent(85)) {
            const QString f = mailPart(first), l = mailPart(last);
            switch (rng.below(4)) {
            case 0: email = f + QLatin1Char('.') + l; break;
            case 1: email = f.left(1) + l; break;
            case 2: email = f + l + QString::number(rng.between(1, 99)); break;
            default: email = f + QLatin1Char('_') + l.left(1); break;
            }
            email = fitted(email + QLatin1Char('@') + QLatin1String(rng.pick(mailDomains)), 50);
        }
        // Each draw is its own statement: the order in which a call's arguments are worked
        // out is not fixed, and the file must be the same with every compiler.
        const int houseNumber = rng.between(1, 9999);
        const char *streetName = rng.pick(streetNames);
        const char *streetKind = rng.pick(streetKinds);
        const QString street =
            QStringLiteral("%1 %2 %3").arg(houseNumber).arg(QLatin1String(streetName), QLatin1String(streetKind));
        // The percent draw comes first, and the fill draws follow only when it holds, so the
        // number of draws per person varies with the choices made.
        const QString home = rng.percent(85) ? fill(rng, country.phone, city.area) : QString();
        const QString mobile = rng.percent(70) ? fill(rng, country.mobile, city.area) : QString();
        // Drawn once and reused for work phone, work fax, company and title, so those four agree.
        const bool works = rng.percent(45);
        const QString spouse = rng.percent(40) ? QString::fromUtf8(rng.pick(firstNames)) : QString();
        QString children;
        if (rng.percent(25)) {
            QStringList kids;
            // One to three children, named from the same first-name table, so a name can repeat.
            for (int k = rng.between(1, 3); k > 0; --k)
                kids << QString::fromUtf8(rng.pick(firstNames));
            children = kids.join(QLatin1String(", "));
        }
        QString notes;
        if (rng.percent(30)) {
            QStringList lines;
            for (int k = rng.between(1, 3); k > 0; --k)
                lines << QLatin1String(rng.pick(noteLines));
            notes = lines.join(QLatin1Char('\n'));
        }

        person.text(1, rng.percent(60) ? QLatin1String(rng.pick(prefixes)) : QString());
        person.text(2, first);
        // A middle initial of one capital letter for about half of people.
        person.text(3, rng.percent(50) ? QString(QChar(u'A' + rng.below(26))) : QString());
        person.text(4, last);
        person.text(5, rng.percent(15) ? QLatin1String(rng.pick(nickNames)) : QString());
        person.text(6, spouse);
        // Up to three names joined by ", " and cut to 75 characters.
        person.text(7, fitted(children, 75));
        person.text(8, rng.percent(80) ? QLatin1String(rng.pick(relations)) : QString());
        person.text(9, email);
        person.text(10, fitted(street, 30));
        person.text(11,
                    rng.percent(15) ? QString::fromLatin1(rng.pick(secondLines)).arg(rng.between(1, 40)) : QString());
        person.text(12, QString::fromUtf8(city.name));
        person.text(13, QString::fromUtf8(city.region));
        person.text(14, fill(rng, country.postal));
        person.text(15, QLatin1String(country.name));
        person.text(16, home);
        // A home fax for about 5 percent, in the country's landline pattern.
        person.text(17, rng.percent(5) ? fill(rng, country.phone, city.area) : QString());
        person.text(18, mobile);
        person.text(19, works ? fill(rng, country.phone, city.area) : QString());
        // && skips the percent draw for people who do not work, so only workers use a draw here,
        // and a work fax always comes with a work phone.
        person.text(20, works && rng.percent(20) ? fill(rng, country.phone, city.area) : QString());
        // A car phone in the mobile pattern for about 3 percent.
        person.text(21, rng.percent(3) ? fill(rng, country.mobile, city.area) : QString());
        person.text(22, works ? QLatin1String(rng.pick(companies)) : QString());
        person.text(23, works ? QLatin1String(rng.pick(titles)) : QString());
        QString hobbyText;
        if (rng.percent(20)) {
            const char *one = rng.pick(hobbies);
            const char *other = rng.pick(hobbies);
            // Comparing pointers is enough: both picks come from the same table, so equal picks
            // give the same pointer, and "Golf, Golf" never appears.
            hobbyText = one == other ? QLatin1String(one)
                                     : QStringLiteral("%1, %2").arg(QLatin1String(one), QLatin1String(other));
        }
        person.text(24, hobbyText);
        person.text(25, notes);
        // IncludeInLabelsReport is bound as the integer 1 for about 40 percent of people and 0 for
        // the rest.
        person.integer(26, rng.percent(40) ? 1 : 0);
        const qint64 nameId = person.run();
        ++counts.people;
        fullNames << first + QLatin1Char(' ') + last;
        // The home phone if there is one, else the mobile. Both can be empty, and then a to-do
        // contact phone for this person binds as Null.
        phones << (home.isEmpty() ? mobile : home);

        // A birthday and one other occasion for everyone.
        for (int k = 0; k < 2; ++k) {
            // Birthdays start in 1935 and other occasions in 1965, and both end in the year before
            // today's. With today in year Y, the last year drawn is Y - 1.
            const QDate date = k == 0 ? dateIn(rng, 1935, today.year() - 1) : dateIn(rng, 1965, today.year() - 1);
            if (date.month() == 2 && date.day() == 29)
                ++counts.leapDays;
            occasion.integer(1, nameId);
            // ISODate writes the date as YYYY-MM-DD text.
            occasion.text(2, date.toString(Qt::ISODate));
            occasion.text(3, k == 0 ? QStringLiteral("Birthday") : QLatin1String(rng.pick(otherOccasions)));
            occasion.text(4, rng.percent(20) ? QLatin1String(rng.pick(occasionNotes)) : QString());
            occasion.run();
            ++counts.occasions;
        }
    }

    // people / 2 rounds down: 5 people give 2 entries, and 1 person gives none.
    for (int i = 0; i < people / 2; ++i) {
        // Follow-ups from six weeks back to two months ahead, most of them close to today.
        const int offset = rng.percent(60) ? rng.between(-14, 30) : rng.between(-45, 60);
        const QDate followUp = today.addDays(offset);
        // The entry date lies 0 to 60 days before the follow-up and is clamped to today, so no
        // entry is in the future. Offset +30 with 10 days back gives today + 20, which is clamped
        // to today.
        QDate entry = followUp.addDays(-rng.between(0, 60));
        if (entry > today)
            entry = today;
        // Drawn for every entry, even when the text names no one. people is at least 1 by main's
        // check, so below always has a range to draw from.
        const int who = rng.below(people);
        QString text = QString::fromLatin1(rng.pick(todoTexts));
        // "Water the plants at %1's" with the name "Mary Smith" becomes "Water the plants at Mary
        // Smith's".
        const bool aboutSomeone = text.contains(QLatin1String("%1"));
        if (aboutSomeone)
            text = text.arg(fullNames[who]);
        toDo.text(1, entry.toString(Qt::ISODate));
        toDo.text(2, fitted(text, 255));
        toDo.text(3, followUp.toString(Qt::ISODate));
        // An appointment time on about 60 percent of entries.
        toDo.text(4, rng.percent(60) ? timeOfDay(rng) : QString());
        toDo.text(5, aboutSomeone ? phones[who] : QString());
        toDo.text(6, aboutSomeone ? fullNames[who] : QString());
        toDo.text(7, rng.percent(25) ? QLatin1String(rng.pick(todoNotes)) : QString());
        // Follow-ups in the past (offset below zero) are completed 70 percent of the time. Those
        // on today or later are completed 5 percent of the time.
        toDo.integer(8, offset < 0 ? (rng.percent(70) ? 1 : 0) : (rng.percent(5) ? 1 : 0));
        toDo.run();
        ++counts.toDos;
    }
    // The settings row Memvora writes on its first start, with its defaults (five days ahead for
    // both lists): the Reminder program will not start without it.
    db.exec("INSERT INTO TblPersonalInfo (IDNo, VerNo, ReminderDays1, ReminderDays2, AddressBookSortLastName, "
            "ToDoListFormView, ShowReminders, ShowToolTips, PlaySounds, UseComPort, SendMailVia, UseWin95Dialer, "
            "PreLoadForms, ShowTipWizard) VALUES (1, '" MVBENCH_VERSION
            "', 5, 5, 0, 1, 1, 1, 1, 1, 'WebDial', 1, 0, 1)");
    // The settings row and every generated row become visible together here.
    db.exec("COMMIT");
    return counts;
}

// Prints the synopsis to stderr. Exit code 2 marks bad arguments, apart from 1 for existing files
// and for errors.
int usage()
{
    std::fprintf(stderr,
                 "usage: mvbench_generate OUTDIR N [--today YYYY-MM-DD] [--force]\n"
                 "  Writes OUTDIR/Memvora.mdb and OUTDIR/MVSYSTEM.MDW with N people, 2N occasions\n"
                 "  and N/2 to-do entries. --force replaces files that are already there.\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name.
    QStringList args = app.arguments().mid(1);
    bool force = false;
    QDate today;
    QStringList positional;
    // Options may come before, between or after the two positional arguments.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--force")) {
            force = true;
        } else if (args[i] == QLatin1String("--today") && i + 1 < args.size()) {
            // Only YYYY-MM-DD is accepted. Anything else is invalid and ends in usage.
            today = QDate::fromString(args[++i], Qt::ISODate);
            if (!today.isValid())
                return usage();
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            positional << args[i];
        }
    }
    bool ok = false;
    // There must be exactly two positionals. "abc" fails toInt, and "0" passes it but is below 1;
    // both end in usage.
    const int people = positional.size() == 2 ? positional[1].toInt(&ok) : 0;
    if (!ok || people < 1)
        return usage();
    // Only a given --today pins the clock. Either way, today is then read back from Clock, so fill
    // and the summary line use the same date.
    if (today.isValid())
        mv::Clock::pin(today);
    today = mv::Clock::today();

    // A relative OUTDIR is resolved against the current directory.
    const QString dir = QDir(positional[0]).absolutePath();
    const QString db = dir + QStringLiteral("/Memvora.mdb");
    const QString mdw = dir + QStringLiteral("/MVSYSTEM.MDW");
    try {
        QDir().mkpath(dir);
        // Without --force, the first existing file stops the run before anything is removed. With
        // it, both files are deleted before the new ones are created.
        for (const QString &file : {db, mdw}) {
            if (!QFileInfo::exists(file))
                continue;
            if (!force) {
                std::fprintf(stderr, "%s already exists (use --force to replace it)\n", qPrintable(file));
                return 1;
            }
            QFile::remove(file);
        }
        // The time printed covers creating both files and filling the data base.
        QElapsedTimer timer;
        timer.start();
        // Must come before fill, because the Sqlite wrapper opens the file without creating it.
        mv::FileMaintenance::createDatabase(db, mv::DeliveredSchema::script());
        mv::Workspace::createSystemDatabase(mdw, QString::fromLatin1(mv::DeliveredSchema::userName()),
                                            QString::fromLatin1(mv::DeliveredSchema::password()));
        const Counts counts = fill(db, people, today);
        // elapsed() is in milliseconds, so 12345 ms prints as 12.3 s.
        std::printf("%s: %d people, %d occasions (%d on 29 February), %d to-do entries around %s in %.1f s\n",
                    qPrintable(db), counts.people, counts.occasions, counts.leapDays, counts.toDos,
                    qPrintable(today.toString(Qt::ISODate)), double(timer.elapsed()) / 1000.0);
    } catch (const mv::EngineError &error) {
        std::fprintf(stderr, "Error %d: %s\n", error.number(), qPrintable(error.description()));
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Error: %s\n", error.what());
        return 1;
    }
    return 0;
}
