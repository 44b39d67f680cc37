import "./styles/app.css";
import { mountApp } from "./app/mountApp";

mountApp();
