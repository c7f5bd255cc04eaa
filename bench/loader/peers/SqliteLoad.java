// SPDX-License-Identifier: Apache-2.0
import org.sqlite.SQLiteJDBCLoader;

/** sqlite-jdbc: SQLiteJDBCLoader.initialize, which loads its library. See DeriveOneKey. */
public final class SqliteLoad {
    public static void main(String[] args) throws Exception {
        long start = System.nanoTime();
        boolean loaded = SQLiteJDBCLoader.initialize();
        long end = System.nanoTime();
        System.err.println("loader-bench " + (end - start) / 1e6 + " " + end + " " + loaded);
    }
}
