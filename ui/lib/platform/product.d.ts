/** The product's version, from config/corvane.json at build time (scripts/product.mjs). */
declare const __PRODUCT_VERSION__: string;
